// Cp1251Table: the code page's upper half as data, and the reverse lookup derived from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace codepage::detail {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F and need no table. 0x98 is
// empty in the code page and stands for U+0098, as web browsers read it.
inline constexpr std::array<char16_t, 64> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

inline constexpr char32_t LettersFirst = 0x0410;  // А, byte 0xC0
inline constexpr char32_t LettersLast = 0x044F;   // я, byte 0xFF

constexpr char16_t ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(LettersFirst + (byte - 0xC0u));
    return UpperHalf[byte - 0x80u];
}

struct ReverseEntry {
    char16_t Code;
    unsigned char Byte;
};

// Sorted by character, for a binary search over the 64 characters outside
// ASCII and the letter block.
inline constexpr std::array<ReverseEntry, 64> Reverse = [] {
    std::array<ReverseEntry, 64> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {UpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(entries.begin(), entries.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.Code < b.Code; });
    return entries;
}();

// The byte for a character, or -1 when the code page has none.
constexpr int FromUnicode(char32_t code) {
    if (code < 0x80) return static_cast<int>(code);
    if (code >= LettersFirst && code <= LettersLast) return static_cast<int>(code - LettersFirst) + 0xC0;
    const auto* found = std::lower_bound(Reverse.begin(), Reverse.end(), code,
                                         [](const ReverseEntry& e, char32_t c) { return e.Code < c; });
    if (found != Reverse.end() && found->Code == code) return found->Byte;
    return -1;
}

// A round trip of every byte proves the table has no character twice.
inline constexpr bool RoundTrips = [] {
    for (int b = 0; b < 256; ++b)
        if (FromUnicode(ToUnicode(static_cast<unsigned char>(b))) != b) return false;
    return true;
}();
static_assert(RoundTrips);

}  // namespace codepage::detail
