// Utf8ToCp1251Converter: UTF-8 to windows-1251 piece by piece, with the place of any fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Cp1251.h"

namespace codepage {

// A character may be cut between two pieces; the converter holds its first
// bytes until the rest arrives, and counts lines and columns across pieces so
// an error names the same place however the text was split.
//
// Lines end at LF; columns count characters from 1. After a ConversionError
// the converter is spent.
class Utf8ToCp1251Converter {
public:
    // Appends the windows-1251 form of every character that ends in input.
    void Feed(std::string_view input, std::string& output);
    // Throws if the text ended inside a character.
    void Finish();

private:
    struct Place {
        std::size_t Line;
        std::size_t Column;
    };
    std::size_t CompletePending(std::string_view input, std::string& output);
    Place Locate(std::string_view input, std::size_t offset) const;
    void Advance(std::string_view input);
    [[noreturn]] void Fail(const unsigned char* bytes, std::size_t count, char32_t code, Place place) const;

    std::size_t line_ = 1;
    std::size_t column_ = 0;  // characters begun on the current line so far
    unsigned char pending_[4] = {};
    std::size_t pendingSize_ = 0;
};

}  // namespace codepage
