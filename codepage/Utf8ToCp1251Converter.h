// Utf8ToCp1251Converter: UTF-8 to windows-1251 piece by piece, with the place of any fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "codepage/Utf8LetterRuns.h"

namespace codepage {

// A character may be cut between two pieces; the converter holds its first
// bytes until the rest arrives, and counts lines and columns across pieces so
// an error names the same place however the text was split.
//
// Lines end at LF; columns count characters from 1. After a TextFault
// the converter is spent, and what the output holds of the piece that failed
// is unspecified.
//
// Where the processor has one, most of a text takes a vector path, which
// converts ASCII and Russian letters a block at a time and other characters
// through the code page's table; elsewhere a fast path, which looks at the
// bytes in pairs and writes what a table says for each; the rest takes a careful path, character
// by character, which also finds every fault. A caller that writes each byte
// in a form of its own derives from it: it gives the fast path its table and
// the careful path its Put, while the checks, the held-back bytes and the
// places stay here.
class Utf8ToCp1251Converter {
public:
    // The vector path is the processor's best unless one is named.
    explicit Utf8ToCp1251Converter(Utf8Path path = ChosenUtf8Path());
    virtual ~Utf8ToCp1251Converter() = default;

    // Appends the byte of every character that ends in input.
    void Feed(std::string_view input, std::string& output);
    // Throws if the text ended inside a character.
    void Finish();

    // A character with no windows-1251 form is named in the message as it
    // is written in this encoding; in windows-1251, the default, by its code.
    void NameCharactersIn(Encoding shownIn) { shownIn_ = shownIn; }

protected:
    // How a byte is written, for PairTable: the bytes in memory order in the
    // low 32 bits, their count above them; 0 leaves the byte to Put.
    using ByteForm = std::function<std::uint64_t(unsigned char byte)>;
    // The fast path's table for bytes written in these forms. It is half a
    // megabyte, so each kind of converter makes one and keeps it.
    static std::unique_ptr<const std::uint64_t[]> PairTable(const ByteForm& form);
    // A converter whose fast path writes through pairs, a PairTable.
    Utf8ToCp1251Converter(const std::uint64_t* pairs, Utf8Path path) : pairs_(pairs), path_(path) {}

    // Converts input into out, which holds Room(input.size()) bytes, and
    // returns how many it wrote.
    std::size_t Convert(std::string_view input, char* out);

    // How many bytes out must hold for a piece: every character written at
    // its widest, one more for a character held back from the last piece,
    // and three for the fast path, which stores four bytes at a time.
    virtual std::size_t Room(std::size_t inputSize) const { return inputSize + 1 + 3; }
    // Converts a run of ASCII and Russian letters from i on by the vector
    // path and returns where it stopped, at a character's end; this one
    // writes the windows-1251 bytes themselves.
    virtual std::size_t LetterRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const {
        return i + ConvertLetterRun(path_, p + i, n - i, out);
    }
    Utf8Path VectorPath() const { return path_; }
    // Writes one converted byte on the careful path.
    virtual void Put(unsigned char byte, char*& out) const { *out++ = static_cast<char>(byte); }

private:
    std::size_t CompletePending(std::string_view input, char*& out);
    std::size_t FastRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const;
    std::size_t CarefulRun(std::string_view input, std::size_t i, std::size_t limit, char*& out);
    TextPlace Locate(std::string_view input, std::size_t offset) const;
    void Advance(std::string_view input);
    [[noreturn]] void Fail(const unsigned char* bytes, std::size_t count, char32_t code, TextPlace place) const;

    const std::uint64_t* pairs_;
    Encoding shownIn_ = Encoding::Cp1251;
    Utf8Path path_;
    std::size_t line_ = 1;
    std::size_t column_ = 0;  // characters begun on the current line so far
    unsigned char pending_[4] = {};
    std::size_t pendingSize_ = 0;
};

}  // namespace codepage
