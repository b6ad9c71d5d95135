// Filter: one input's bytes, piece by piece, to the filter's output form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"
#include "codepage/Utf8ToCp1251Converter.h"
#include "encoder/AnsiText.h"
#include "encoder/LuaEscapeDecoder.h"
#include "filter/Utf8ByteEscapes.h"
#include "filter/Utf8ToCp1251Escapes.h"

namespace filter {

struct FilterOptions {
    // Strings: what the escapes stand for, windows-1251 bytes or UTF-8 ones.
    codepage::Encodings Encodings;
    bool Decode = false;
    // From and To are a guess that ReadAs may still change: the input's
    // encoding is judged by its first character beyond ASCII.
    bool Guessing = false;
};

// Input in From, to windows-1251, through EncodeForLua (or the escape decoder),
// to To. A piece may end anywhere, inside a character or an escape: what
// cannot be finished yet is held back, so the result never depends on how the
// input was cut. Memory is bounded by the largest piece, not by the input.
class Filter {
public:
    explicit Filter(const FilterOptions& options);

    // The output for this piece, valid until the next call. Throws
    // codepage::TextFault, after which the filter is spent.
    std::string_view Feed(std::string_view input);
    // What was held back; throws if the input ended inside a character.
    std::string_view Finish();
    // For a Guessing filter, before the first character beyond ASCII is fed:
    // the input so far reads the same either way, so only what comes is read
    // as from, and what is written from now on is written as to.
    void ReadAs(Encoding from, Encoding to);

private:
    void ChooseWay();
    std::string_view Emit();
    std::string_view DecodeUtf8Strings(std::string_view input, bool last);

    FilterOptions options_;
    // UTF-8 to escapes in one pass, the common case, or text to escapes of its
    // UTF-8 bytes; the steps one by one otherwise.
    std::optional<Utf8ToCp1251Escapes> cp1251Escapes_;
    std::optional<Utf8ByteEscapes> utf8ByteEscapes_;
    codepage::Utf8ToCp1251Converter converter_;
    LuaEscapeDecoder decoder_;
    AnsiText ansi_;       // the piece in windows-1251
    AnsiText converted_;  // encoded or decoded, still windows-1251
    std::string utf8_;    // the piece in UTF-8, for escapes of UTF-8 bytes
    std::string output_;
    // Whether a Guessing filter has written anything beyond ASCII yet.
    bool wroteBeyondAscii_ = false;
};

}  // namespace filter
