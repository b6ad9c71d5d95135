// Utf8ByteEscapes: text to escapes of its UTF-8 bytes, for Lua strings that hold UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"

namespace filter {

// Characters of the two ASCII pass-through tables are copied; every other
// character is written as a three-digit escape of each of its UTF-8 bytes
// (Т is \208\162, and so is № with its three), so the output is ASCII in
// either output encoding. A character may be cut between two pieces; a
// fault is a codepage::TextFault with its line (ending at LF) and
// column (in characters).
class Utf8ByteEscapes {
public:
    explicit Utf8ByteEscapes(codepage::Encoding from) : from_(from) {}

    // The escapes for this piece, valid until the next call.
    std::string_view Feed(std::string_view input);
    // Throws if the text ended inside a character.
    void Finish() const;

private:
    std::size_t EscapeCharacter(const unsigned char* p, std::size_t available);

    codepage::Encoding from_;
    std::string output_;
    std::string held_;  // the first bytes of a character cut off by the piece's end
    std::string joined_;
    std::size_t line_ = 1;
    std::size_t column_ = 0;  // characters done on the current line
};

}  // namespace filter
