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
// the converter is spent, and what the output holds of the piece that failed
// is unspecified.
//
// A caller that writes each byte in a form of its own, and has a faster way
// through the text it can vouch for, derives from it and overrides the three
// hooks below; the checks, the held-back bytes and the places stay here.
class Utf8ToCp1251Converter {
public:
    virtual ~Utf8ToCp1251Converter() = default;

    // Appends the byte of every character that ends in input.
    void Feed(std::string_view input, std::string& output);
    // Throws if the text ended inside a character.
    void Finish();

protected:
    // Converts input into out, which holds Room(input.size()) bytes, and
    // returns how many it wrote.
    std::size_t Convert(std::string_view input, char* out);

    // How many bytes out must hold for a piece: every character written at
    // its widest, and one more for a character held back from the last piece.
    virtual std::size_t Room(std::size_t inputSize) const { return inputSize + 1; }
    // Writes one converted byte.
    virtual void Put(unsigned char byte, char*& out) const { *out++ = static_cast<char>(byte); }
    // Converts p[i..n) as far as it can vouch for the text and returns where
    // it stopped, at a character's start. It is called only at a character's
    // start with i > 0, so that it may look at the byte before.
    virtual std::size_t FastRun(const unsigned char* /*p*/, std::size_t i, std::size_t /*n*/, char*& /*out*/) const {
        return i;
    }

private:
    struct Position {
        std::size_t Line;
        std::size_t Column;
    };
    std::size_t CompletePending(std::string_view input, char*& out);
    std::size_t CarefulRun(std::string_view input, std::size_t i, std::size_t limit, char*& out);
    Position Locate(std::string_view input, std::size_t offset) const;
    void Advance(std::string_view input);
    [[noreturn]] void Fail(const unsigned char* bytes, std::size_t count, char32_t code, Position position) const;

    std::size_t line_ = 1;
    std::size_t column_ = 0;  // characters begun on the current line so far
    unsigned char pending_[4] = {};
    std::size_t pendingSize_ = 0;
};

}  // namespace codepage
