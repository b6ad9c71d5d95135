// Filter: one input's bytes, piece by piece, to the filter's output form.
#pragma once

#include <string>
#include <string_view>

#include "AnsiText.h"
#include "LuaEscapeDecoder.h"
#include "Utf8ToCp1251Converter.h"

enum class Encoding { Utf8, Cp1251 };

struct FilterOptions {
    Encoding From = Encoding::Utf8;
    Encoding To = Encoding::Utf8;
    bool Decode = false;
};

// Input in From, to windows-1251, through EncodeForLua (or the escape decoder),
// to To. A piece may end anywhere, inside a character or an escape: what
// cannot be finished yet is held back, so the result never depends on how the
// input was cut. Memory is bounded by the largest piece, not by the input.
class Filter {
public:
    explicit Filter(const FilterOptions& options) : options_(options) {}

    // Appends the output for this piece. Throws codepage::ConversionError,
    // after which the filter is spent.
    void Feed(std::string_view input, std::string& output);
    // Appends what was held back; throws if the input ended inside a character.
    void Finish(std::string& output);

private:
    void Emit(std::string& output);

    FilterOptions options_;
    codepage::Utf8ToCp1251Converter converter_;
    LuaEscapeDecoder decoder_;
    AnsiText ansi_;       // the piece in windows-1251; reused to spare allocations
    AnsiText converted_;  // encoded or decoded, still windows-1251
};
