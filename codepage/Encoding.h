// Encoding: the two encodings a text can be read in or written in, and the three of one conversion.
#pragma once

namespace codepage {

enum class Encoding { Utf8, Cp1251 };

// The three are of one type, so a conversion fills them by name
// ({.From = ..., .Strings = ...}): in order, a swap would compile.
struct Encodings {
    Encoding From = Encoding::Utf8;       // how the input is stored
    Encoding To = Encoding::Utf8;         // how the output is written
    Encoding Strings = Encoding::Cp1251;  // what the escapes in Lua strings stand for
};

}  // namespace codepage
