// LuaVersion: the Lua that runs a script, since each reads a string's escapes its own way.
#pragma once

#include <optional>
#include <string_view>

namespace luasource {

enum class LuaVersion { Lua51, Lua52, Lua53, Lua54, LuaJit };

// "5.1", "5.2", "5.3", "5.4" or "luajit" (in any case of letters); nothing for any other name.
std::optional<LuaVersion> LuaVersionNamed(std::string_view name);
std::string_view NameOf(LuaVersion version);

}  // namespace luasource
