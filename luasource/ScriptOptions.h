// ScriptOptions: how a Lua script is rewritten: its encodings and the mode.
#pragma once

#include "codepage/Encoding.h"

namespace luasource {

enum class ScriptMode { Encode, Decode, Check };

struct ScriptOptions {
    // How the script is stored, how it is written, what its strings hold when it runs.
    codepage::Encodings Encodings;
    ScriptMode Mode = ScriptMode::Encode;
};

}  // namespace luasource
