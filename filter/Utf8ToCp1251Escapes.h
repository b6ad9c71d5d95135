// Utf8ToCp1251Escapes: UTF-8 text to the Lua escapes of its windows-1251 bytes in one pass, the filter's way for UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "codepage/Encoding.h"
#include "codepage/Utf8ToCp1251Converter.h"

namespace filter {

// The filter names the encodings as codepage/ does.
using Encoding = codepage::Encoding;

// The same as converting to windows-1251 and then encoding, piece by piece,
// but each converted byte is written as its escape at once, in the output's
// encoding (№, the one copied byte above ASCII, differs). Faults and their
// places are the converter's.
class Utf8ToCp1251Escapes : private codepage::Utf8ToCp1251Converter {
public:
    // The vector path is the processor's best unless one is named.
    explicit Utf8ToCp1251Escapes(Encoding to, codepage::Utf8Path path = codepage::ChosenUtf8Path());

    // The escapes for this piece, valid until the next call. Throws
    // codepage::TextFault, after which it is spent.
    std::string_view Feed(std::string_view input);
    using Utf8ToCp1251Converter::Finish;

private:
    std::size_t Room(std::size_t inputSize) const override;
    void Put(unsigned char byte, char*& out) const override;
    std::size_t LetterRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const override;

    // Each byte's escape, packed as the encoder packs its own.
    const std::array<std::uint64_t, 256>& escapes_;
    // Kept between pieces, so that it is neither allocated nor cleared again for each one.
    std::unique_ptr<char[]> room_;
    std::size_t roomSize_ = 0;
};

}  // namespace filter
