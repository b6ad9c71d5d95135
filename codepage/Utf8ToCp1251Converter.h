// Utf8ToCp1251Converter: UTF-8 to windows-1251 piece by piece, with the place of any fault.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Cp1251.h"

namespace codepage {

// What a windows-1251 byte is written as: one to four bytes.
struct ByteExpansion {
    std::array<char, 4> Bytes;
    std::uint8_t Length;
    bool operator==(const ByteExpansion&) const = default;
};
using ExpansionTable = std::array<ByteExpansion, 256>;

// Every byte as itself: plain conversion.
const ExpansionTable& IdentityExpansion();

// A character may be cut between two pieces; the converter holds its first
// bytes until the rest arrives, and counts lines and columns across pieces so
// an error names the same place however the text was split.
//
// Each converted byte is written through an expansion table, so a caller that
// rewrites every byte anyway (the Lua encoder) does it in the same pass.
//
// Lines end at LF; columns count characters from 1. After a ConversionError
// the converter is spent.
class Utf8ToCp1251Converter {
public:
    explicit Utf8ToCp1251Converter(const ExpansionTable& expansion = IdentityExpansion());

    // Appends the form of every character that ends in input.
    void Feed(std::string_view input, std::string& output);
    // The same into out, which must hold Room(input.size()) bytes; returns
    // how many it wrote. Lets a stream reuse one buffer without refilling it.
    std::size_t Feed(std::string_view input, char* out);
    // One more character for one held back from the last piece; four bytes
    // of slack because every byte stores four, whatever it expands to.
    std::size_t Room(std::size_t inputSize) const { return widest_ * (inputSize + 1) + 4; }
    // Throws if the text ended inside a character.
    void Finish();

private:
    struct Place {
        std::size_t Line;
        std::size_t Column;
    };
    std::size_t CompletePending(std::string_view input, char*& out);
    std::size_t FastRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const;
    std::size_t CarefulRun(std::string_view input, std::size_t i, std::size_t limit, char*& out);
    void Put(int byte, char*& out) const;
    Place Locate(std::string_view input, std::size_t offset) const;
    void Advance(std::string_view input);
    [[noreturn]] void Fail(const unsigned char* bytes, std::size_t count, char32_t code, Place place) const;

    // The expansion packed, for the careful path.
    std::array<std::uint64_t, 256> packed_{};
    // The fast path's table, shared by converters with the same expansion.
    std::shared_ptr<const std::uint64_t[]> pairs_;
    std::size_t widest_ = 1;
    std::size_t line_ = 1;
    std::size_t column_ = 0;  // characters begun on the current line so far
    unsigned char pending_[4] = {};
    std::size_t pendingSize_ = 0;
};

}  // namespace codepage
