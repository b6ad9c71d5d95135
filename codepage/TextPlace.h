// TextPlace: where a character stands in a text, as a reader counts it: its line and column, from 1.
#pragma once

#include <cstddef>

namespace codepage {

// What ends a line and what makes a column belong to the reader: the
// converters count a line at each LF and a column for each character, a Lua
// script its own way; they share only the type.
struct TextPlace {
    std::size_t Line = 1;
    std::size_t Column = 1;
};

}  // namespace codepage
