// ScriptOptions: how a Lua script is rewritten: its encodings and the mode.
#pragma once

#include "codepage/Encoding.h"
#include "luasource/LuaVersion.h"

namespace luasource {

enum class ScriptMode { Encode, Decode, Check };

struct ScriptOptions {
    // How the script is stored, how it is written, what its strings hold when it runs.
    codepage::Encodings Encodings;
    ScriptMode Mode = ScriptMode::Encode;
    LuaVersion Version = LuaVersion::Lua54;  // the Lua that reads the script
};

}  // namespace luasource
