// windows-1251 to and from Unicode, as UTF-16 (for the window) and UTF-8 (for the filter).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace codepage {

// A text that cannot be converted whole. The message names the offending
// character (as U+XXXX) or bytes and where they stand (line and column, from 1).
class ConversionError : public std::runtime_error {
public:
    ConversionError(const std::string& what, std::size_t line, std::size_t column)
        : std::runtime_error(what), Line(line), Column(column) {}
    std::size_t Line;
    std::size_t Column;
};

// Every byte has a character: 0x98, empty in the code page, maps to U+0098.
char16_t Cp1251ToUnicode(unsigned char byte);

std::u16string Cp1251ToUtf16(std::string_view ansi);
std::string Cp1251ToUtf8(std::string_view ansi);

// Throw ConversionError for a character with no windows-1251 form (and, for
// UTF-16, an unpaired surrogate; for UTF-8, an invalid sequence).
std::string Utf16ToCp1251(std::u16string_view text);
std::string Utf8ToCp1251(std::string_view text);

}  // namespace codepage
