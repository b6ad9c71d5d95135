// Fuzz target: every vector path of the encoder and of UTF-8 to escapes against the plain loops,
// on the whole input and on the input cut in two at every place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Utf8LetterRuns.h"
#include "codepage/Utf8ToCp1251Converter.h"
#include "encoder/EncodeForLua.h"
#include "filter/Utf8ToCp1251Escapes.h"
#include "fuzz/FuzzCheck.h"

namespace {

using codepage::Encoding;
using filter::Utf8ToCp1251Escapes;

// Each piece in a buffer of its own size, so that reading past it is caught.
std::vector<std::vector<char>> Pieces(std::string_view text, std::size_t cut) {
    // The cut must lie in 0..text.size(). "abc" cut at 1 gives "a" and "bc"; a cut at either end
    // leaves one piece empty, so empty reads are tried too.
    return {std::vector<char>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut)),
            std::vector<char>(text.begin() + static_cast<std::ptrdiff_t>(cut), text.end())};
}

// Borrows the piece's bytes, so the vector must outlive the view; the loops below keep the pieces
// alive until their last pass.
std::string_view View(const std::vector<char>& piece) { return {piece.data(), piece.size()}; }

// Both pieces append to one output, which is all that this function carries from the first call to
// the second.
AnsiText Encoded(EncodePath path, std::string_view text, std::size_t cut) {
    AnsiText output;
    for (const std::vector<char>& piece : Pieces(text, cut)) AppendEncodedForLua(output, View(piece), path);
    return output;
}

// The whole output, or the error's message alone: what a failed piece
// leaves in the output is not part of the contract.
struct Outcome {
    std::string Text;
    std::string Error;
};

// Calls convert once for each piece with last false, then once with an empty piece and last true.
// That closing call is inside the try as well, so a fault found only at the end of the text is
// recorded like any other.
template <typename Convert>
Outcome Converted(std::string_view text, std::size_t cut, Convert convert) {
    Outcome outcome;
    try {
        for (const std::vector<char>& piece : Pieces(text, cut)) convert(View(piece), outcome.Text, false);
        convert({}, outcome.Text, true);
    } catch (const codepage::TextFault& error) {
        // Drops the text gathered so far, so two runs that fail after writing different amounts
        // still compare equal if their messages match.
        outcome = {"", error.what()};
    }
    return outcome;
}

// One converter takes both pieces, so what it holds at the cut reaches the second; a new one for
// each run keeps runs apart.
Outcome ToCp1251(codepage::Utf8Path path, std::string_view text, std::size_t cut) {
    codepage::Utf8ToCp1251Converter converter(path);
    return Converted(text, cut, [&](std::string_view piece, std::string& out, bool last) {
        if (last)
            converter.Finish();
        else
            converter.Feed(piece, out);
    });
}

Outcome ToEscapes(codepage::Utf8Path path, Encoding to, std::string_view text, std::size_t cut) {
    Utf8ToCp1251Escapes escapes(to, path);
    return Converted(text, cut, [&](std::string_view piece, std::string& out, bool last) {
        if (last)
            escapes.Finish();
        else
            out += escapes.Feed(piece);
    });
}

// After a fault both texts are empty, so the second check matters only for runs that succeed.
void RequireSame(const Outcome& expected, const Outcome& actual, const std::string& what, std::string_view text) {
    const std::string context = what + ", text " + fuzz::Shown(text);
    fuzz::Require(actual.Error == expected.Error, "the same error as the plain loop",
                  context + "\n  expected: " + expected.Error + "\n  actual:   " + actual.Error);
    fuzz::Require(actual.Text == expected.Text, "the same bytes as the plain loop",
                  context + "\n" + fuzz::Difference(expected.Text, actual.Text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // A cut at size puts the whole input in the first piece, which makes this the uncut result
    // that the others must match.
    const AnsiText encoded = Encoded(EncodePath::Plain, text, size);
    for (EncodePath path : SupportedEncodePaths()) {
        if (path == EncodePath::Plain) continue;
        // Both ends count: 3 bytes give cuts 0, 1, 2 and 3, and empty input still gets one run.
        // Each cut converts the whole text again, so the work grows with the square of the size.
        for (std::size_t cut = 0; cut <= size; ++cut)
            RequireSame({encoded, ""}, {Encoded(path, text, cut), ""},
                        "encoded by " + std::string(EncodePathName(path)) + ", cut at " + std::to_string(cut), text);
    }

    const Outcome converted = ToCp1251(codepage::Utf8Path::Plain, text, size);
    const Outcome toCp1251 = ToEscapes(codepage::Utf8Path::Plain, Encoding::Cp1251, text, size);
    const Outcome toUtf8 = ToEscapes(codepage::Utf8Path::Plain, Encoding::Utf8, text, size);
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths()) {
        if (path == codepage::Utf8Path::Plain) continue;
        const std::string name(codepage::Utf8PathName(path));
        // A cut may fall inside a character: D0 90 cut at 1 must still convert as one letter, and
        // an error must name the same place as in the uncut text.
        for (std::size_t cut = 0; cut <= size; ++cut) {
            const std::string at = ", cut at " + std::to_string(cut);
            RequireSame(converted, ToCp1251(path, text, cut), "converted by " + name + at, text);
            RequireSame(toCp1251, ToEscapes(path, Encoding::Cp1251, text, cut), "escaped to windows-1251 by " + name + at, text);
            RequireSame(toUtf8, ToEscapes(path, Encoding::Utf8, text, cut), "escaped to UTF-8 by " + name + at, text);
        }
    }
    return 0;
}
