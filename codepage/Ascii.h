// Ascii: how far a text is ASCII, which reads the same in every encoding here, eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace codepage {

// The bytes before the first one above 0x7F. Eight at a time: most code,
// most comments and a long stream may be ASCII to their end. Inline, because
// the lexer's callers ask for every piece of code.
inline std::size_t AsciiPrefix(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

inline bool IsAscii(std::string_view text) { return AsciiPrefix(text) == text.size(); }

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names a user types (encodings, Lua versions, "auto") are matched in any case of letters.
constexpr bool SameLetters(std::string_view given, std::string_view spelling) {
    if (given.size() != spelling.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (AsciiLower(given[i]) != AsciiLower(spelling[i])) return false;
    return true;
}

}  // namespace codepage
