/*
 * Translates Lua versions to names and back by scanning one table, so both directions agree.
 */
#include "luasource/LuaVersion.h"

#include <array>
#include <utility>

#include "codepage/Ascii.h"

namespace luasource {

namespace {

constexpr std::array<std::pair<LuaVersion, std::string_view>, 5> Names = {{
    {LuaVersion::Lua51, "5.1"},
    {LuaVersion::Lua52, "5.2"},
    {LuaVersion::Lua53, "5.3"},
    {LuaVersion::Lua54, "5.4"},
    {LuaVersion::LuaJit, "luajit"},
}};

}  // namespace

std::optional<LuaVersion> LuaVersionNamed(std::string_view name) {
    for (const auto& [version, versionName] : Names)
        if (codepage::SameLetters(name, versionName)) return version;
    return std::nullopt;
}

std::string_view NameOf(LuaVersion version) {
    for (const auto& [named, versionName] : Names)
        if (named == version) return versionName;
    // Reached only by a value with no row in Names, such as a newly added enumerator, which
    // LuaVersionNamed could not return either.
    return "5.4";
}

}  // namespace luasource
