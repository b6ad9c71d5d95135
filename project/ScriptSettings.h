// ScriptSettings: the keys that a project file and the command line both give for a script, each only where given.
#pragma once

#include <optional>

#include "codepage/Encoding.h"
#include "luasource/LuaVersion.h"

namespace project {

struct ScriptSettings {
    std::optional<codepage::Encoding> Strings;
    // Given as "auto" is an empty inner value: each input is judged.
    std::optional<std::optional<codepage::Encoding>> From;
    std::optional<luasource::LuaVersion> Version;
};

// The settings below with the keys that over gives put over them.
ScriptSettings Layered(ScriptSettings below, const ScriptSettings& over);

}  // namespace project
