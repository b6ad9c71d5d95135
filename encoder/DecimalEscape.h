// DecimalEscape: a byte as the backslash and three decimal digits that Lua reads back as it.
#pragma once

#include <array>
#include <string>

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
