// DecimalEscape: a byte as the backslash and three decimal digits, and those digits read back, as Lua reads them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Always three digits, so that a digit written after the escape stays a digit.
inline constexpr std::array<std::array<char, 4>, 256> DecimalEscapes = [] {
    std::array<std::array<char, 4>, 256> escapes{};
    for (int value = 0; value < 256; ++value)
        escapes[static_cast<std::size_t>(value)] = {'\\', static_cast<char>('0' + value / 100),
                                                    static_cast<char>('0' + value / 10 % 10),
                                                    static_cast<char>('0' + value % 10)};
    return escapes;
}();

inline void AppendDecimalEscape(std::string& out, unsigned char byte) { out.append(DecimalEscapes[byte].data(), 4); }

// The digits of a decimal escape, from the start of what follows the
// backslash: Lua takes one to three, however many more follow. Length 0
// when there is none; a Value above 255 is an escape that Lua refuses.
struct DecimalDigits {
    int Value = 0;
    std::size_t Length = 0;
};

constexpr DecimalDigits ReadDecimalDigits(std::string_view text) {
    DecimalDigits read;
    while (read.Length < 3 && read.Length < text.size() && text[read.Length] >= '0' && text[read.Length] <= '9')
        read.Value = read.Value * 10 + (text[read.Length++] - '0');
    return read;
}
static_assert(ReadDecimalDigits("2551").Value == 255 && ReadDecimalDigits("2551").Length == 3);
static_assert(ReadDecimalDigits("7x").Value == 7 && ReadDecimalDigits("x").Length == 0);
