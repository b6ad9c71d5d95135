// LuaEscapes: which backslash escapes each Lua reads in a string, and how far \u{} goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "luasource/LuaVersion.h"

namespace luasource {

// \xHH and \z came with 5.2, and LuaJIT took them.
constexpr bool ReadsHexAndSkip(LuaVersion version) { return version != LuaVersion::Lua51; }

// \u{...} came with 5.3, and LuaJIT took it; 5.2 refuses it.
constexpr bool ReadsCodePoints(LuaVersion version) {
    return version == LuaVersion::Lua53 || version == LuaVersion::Lua54 || version == LuaVersion::LuaJit;
}

// Lua 5.1 reads a backslash before a character it has no escape for as that
// character (\q is q, \xCF is xCF); every later Lua refuses it.
constexpr bool ReadsUnknownAsText(LuaVersion version) { return version == LuaVersion::Lua51; }

// 5.4 writes \u{} up to 31 bits in the old six-byte form of UTF-8; 5.3 and
// LuaJIT stop at U+10FFFF, and LuaJIT refuses the surrogates too.
constexpr std::uint32_t LargestCodePoint(LuaVersion version) {
    return version == LuaVersion::Lua54 ? 0x7FFFFFFF : 0x10FFFF;
}
constexpr bool RefusesSurrogates(LuaVersion version) { return version == LuaVersion::LuaJit; }

// "Lua 5.1" or "LuaJIT": the name a message gives the host.
std::string_view LuaNamed(LuaVersion version);

// The length of the escape that 'text' starts with (at its backslash) when
// this Lua reads it as text but a later Lua reads it as an escape (\x and
// its hex digits, \z, \u{ and its code); 0 for any other text.
std::size_t EscapeReadAsText(std::string_view text, LuaVersion version);

// The bytes \u{code} stands for, as Lua writes them: UTF-8, stretched to six
// bytes for codes past U+10FFFF where the Lua takes them.
void AppendLuaUtf8(std::string& bytes, std::uint32_t code);

}  // namespace luasource
