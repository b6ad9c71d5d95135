// LuaCharacters: the classes of bytes that Lua's lexer knows, and its line breaks.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace luasource {

inline constexpr char LineFeed = '\n';
inline constexpr char CarriageReturn = '\r';
constexpr bool IsLineBreak(char c) { return c == LineFeed || c == CarriageReturn; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
constexpr bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }
// The space \z skips, line breaks aside.
constexpr bool IsSkippedSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// What a string literal keeps as written: printable ASCII and tab.
inline constexpr std::array<bool, 256> KeptInString = [] {
    std::array<bool, 256> kept{};
    for (std::size_t b = 0x20; b < 0x7F; ++b) kept[b] = true;
    kept['\t'] = true;
    return kept;
}();
constexpr bool IsKept(char c) { return KeptInString[static_cast<unsigned char>(c)]; }

// What Lua 5.2 and later and LuaJIT skip at the start of a script read from a
// file, whatever its encoding: the bytes of a UTF-8 byte-order mark.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the line break that text starts with: CR LF and LF CR are
// one break, CR CR and LF LF are two.
constexpr std::size_t LineBreakLength(std::string_view text) {
    return text.size() > 1 && IsLineBreak(text[1]) && text[1] != text[0] ? 2 : 1;
}

}  // namespace luasource
