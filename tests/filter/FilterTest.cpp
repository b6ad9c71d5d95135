/*
 * Tests the streaming filter in its encoding and decoding modes. The rows are fed in three pieces
 * at every pair of cuts, so state carried between calls to Feed must not change the output or the
 * reported fault. Random texts then compare one large feed with single bytes, and the result with
 * the separate conversion and encoding steps. The last test drives Utf8ToCp1251Escapes directly
 * and holds the supported vector paths to the plain loops.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "codepage/Cp1251.h"
#include "encoder/EncodeForLua.h"
#include "filter/Filter.h"

namespace {

using codepage::Encoding;
using filter::Filter;
using filter::FilterOptions;
using filter::Utf8ToCp1251Escapes;

constexpr FilterOptions Utf8{.Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8}};
constexpr FilterOptions Ansi{.Encodings = {.From = Encoding::Cp1251, .To = Encoding::Cp1251}};
constexpr FilterOptions AnsiToUtf8{.Encodings = {.From = Encoding::Cp1251, .To = Encoding::Utf8}};
constexpr FilterOptions Utf8ToAnsi{.Encodings = {.From = Encoding::Utf8, .To = Encoding::Cp1251}};
constexpr FilterOptions DecodeUtf8{.Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8}, .Decode = true};
constexpr FilterOptions DecodeAnsi{.Encodings = {.From = Encoding::Cp1251, .To = Encoding::Cp1251}, .Decode = true};

struct Row {
    const char* name;
    FilterOptions options;
    std::string input;
    std::string expected;  // empty with a fault
    const char* fault = nullptr;
};

// Columns count characters, not bytes: the two-byte я fills column 1, so the lone D1 after it is
// at 1:2. The invalid sequence is reported with the byte that broke it, here 28 for the
// parenthesis. Byte 98 has no windows-1251 character but still passes as \152, and decodes to
// U+0098.
const Row Rows[] = {
    {"UTF-8 with CR LF and numero", Utf8, "Привет,\r\n№5 ё", "\\207\\240\\232\\226\\229\\242,\\013\\010№5 \\184"},
    {"windows-1251 throughout", Ansi, "\xCF\xF0\r\n\xB9", "\\207\\240\\013\\010\xB9"},
    {"windows-1251 in, UTF-8 out", AnsiToUtf8, "\xB9\x98\xC0", "№\\152\\192"},
    {"UTF-8 in, windows-1251 out", Utf8ToAnsi, "№я", "\xB9\\255"},
    {"decode to UTF-8", DecodeUtf8, "\\207\\240\\013\\010\\152 №\\9999", "Пр\r\n\u0098 №\\9999"},
    {"decode in windows-1251", DecodeAnsi, "\\2551\\1", "\xFF" "1\x01"},
    {"invalid UTF-8", Utf8, "ab\n\xC3(", "", "2:1: invalid UTF-8 sequence C3 28"},
    {"cut off at the end", DecodeUtf8, "я\xD1", "", "1:2: incomplete UTF-8 sequence D1 at the end of the text"},
};

// Needs cutA <= cutB <= the input's size, or cutB - cutA would wrap around. Equal cuts give an
// empty middle feed. On a fault the output so far is dropped and only the place and reason are
// returned, so one string can be compared in both cases.
std::string FilterPieces(const Row& row, std::size_t cutA, std::size_t cutB) {
    Filter filter(row.options);
    std::string output;
    const std::string_view input = row.input;
    try {
        output += filter.Feed(input.substr(0, cutA));
        output += filter.Feed(input.substr(cutA, cutB - cutA));
        output += filter.Feed(input.substr(cutB));
        output += filter.Finish();
    } catch (const codepage::TextFault& e) {
        return std::to_string(e.Where.Line) + ":" + std::to_string(e.Where.Column) + ": " + e.Reason;
    }
    return output;
}

}  // namespace

TEST(Filter, EveryModeCutAnywhere) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        // A row with a fault is judged by its message, which must stay the same wherever the input
        // is cut.
        const std::string expected = row.fault != nullptr ? row.fault : row.expected;
        for (std::size_t a = 0; a <= row.input.size(); ++a)
            for (std::size_t b = a; b <= row.input.size(); ++b)
                ASSERT_EQ(FilterPieces(row, a, b), expected) << "cut at " << a << " and " << b;
    }
}

// The whole output of a text fed in pieces of the given size (0: whole), or
// the fault and its place.
std::string FilterInPieces(const FilterOptions& options, std::string_view text, std::size_t piece) {
    Filter filter(options);
    std::string output;
    try {
        // Size plus one makes the loop run once for a text that is not empty, and keeps the step
        // above zero. An empty text gets no Feed at all, only Finish.
        if (piece == 0) piece = text.size() + 1;
        for (std::size_t at = 0; at < text.size(); at += piece) output += filter.Feed(text.substr(at, piece));
        output += filter.Finish();
    } catch (const codepage::TextFault& e) {
        return std::to_string(e.Where.Line) + ":" + std::to_string(e.Where.Column) + ": " + e.Reason;
    }
    return output;
}

// Pieces of one byte take the filter's slow paths only; whole texts take the
// fast ones. Long random texts in every mode must come out the same, faults
// and their places included.
TEST(Filter, WholeTextsAgreeWithByteByByte) {
    std::mt19937 random(866);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // The pieces \2 and 55 can land side by side and form the escape \255, so decoding also meets
    // escapes put together by chance, and shorter or longer runs of digits.
    const char* const pieces[] = {"Привет", ", ", "world", "\r\n", "№", "—", "ё", "\\2", "55", "\t", "'_", "«»"};
    // The first two are well-formed characters that windows-1251 lacks; the others are broken
    // UTF-8: a stray byte, a broken pair, an overlong form, a surrogate and a cut sequence.
    const char* const faults[] = {"é", "\U0001F600", "\x80", "\xD0" "a", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"};
    for (const FilterOptions& options : {Utf8, Ansi, AnsiToUtf8, Utf8ToAnsi, DecodeUtf8, DecodeAnsi}) {
        for (int i = 0; i < 60; ++i) {
            std::string text;
            for (std::size_t k = 20 + pick(200); k > 0; --k) text += pieces[pick(std::size(pieces))];
            // Odd runs with UTF-8 input get a fault. Input in windows-1251 gets none, because the
            // text must first pass the conversion below.
            const bool faulty = options.Encodings.From == Encoding::Utf8 && i % 2 == 1;
            // The place is a byte offset, so the fault may also split a letter in two. What it
            // leads to is not fixed here; the whole text and the single bytes need only agree.
            if (faulty) text.insert(pick(text.size()), faults[pick(std::size(faults))]);
            if (options.Encodings.From == Encoding::Cp1251) text = codepage::Utf8ToCp1251(text);
            const std::string whole = FilterInPieces(options, text, 0);
            ASSERT_EQ(FilterInPieces(options, text, 1), whole) << "text " << i;
            // Decoding modes do not write escapes, and a faulty text may give a message in place
            // of output, so neither can be compared with the plain steps.
            if (!options.Decode && !faulty) {
                // The one-pass UTF-8 path against the steps it stands for.
                const AnsiText ansi = options.Encodings.From == Encoding::Utf8 ? codepage::Utf8ToCp1251(text) : text;
                const AnsiText encoded = EncodeForLua(ansi);
                ASSERT_EQ(whole, options.Encodings.To == Encoding::Utf8 ? codepage::Cp1251ToUtf8(encoded) : encoded);
            }
        }
    }
}

namespace {

// Returns the escapes, or the fault's message when Feed or Finish throws, so that two paths can be
// compared on broken texts as well.
std::string EscapedBy(codepage::Utf8Path path, Encoding to, std::string_view text) {
    Utf8ToCp1251Escapes escapes(to, path);
    try {
        std::string output(escapes.Feed(text));
        escapes.Finish();
        return output;
    } catch (const codepage::TextFault& e) {
        return e.what();
    }
}

}  // namespace

// The one-pass UTF-8 escapes by each vector path against the plain loops,
// in both output encodings: № is the byte each writes in a form of its own.
TEST(Utf8ToCp1251Escapes, EachVectorPathAgreesWithThePlainLoops) {
    std::string ran;
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths()) ran.append(" ").append(codepage::Utf8PathName(path));
    std::printf("UTF-8 paths run here:%s\n", ran.c_str());
    // Each line is 82 bytes, so the prose comes to 8200. It mixes two-byte letters, three-byte
    // signs and ASCII, and it has both kinds of ASCII: copied and escaped.
    std::string prose;
    // Longer than the slices the runs are converted in.
    for (int i = 0; i < 100; ++i) prose += "Съешь же ещё этих мягких булок — №5, «да» it's_\r\n";
    const std::string texts[] = {
        prose,
        prose.substr(0, 1000) + "\xD0" "a" + prose.substr(0, 100),
        prose.substr(0, 333) + "\u20AC" + prose,
        prose.substr(0, 77) + "\xD1",
        std::string(200, 'x') + "№№№" + std::string(64, 'y'),
    };
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths()) {
        SCOPED_TRACE(codepage::Utf8PathName(path));
        for (const std::string& text : texts) {
            // Moving the start shifts the text against the vector blocks. In the texts that open
            // with prose, start 1 falls inside the first letter, so the paths must also agree on a
            // fault at the very beginning.
            for (std::size_t start = 0; start < 40; ++start) {
                const std::string_view rest = std::string_view(text).substr(start);
                for (Encoding to : {Encoding::Cp1251, Encoding::Utf8})
                    ASSERT_EQ(EscapedBy(path, to, rest), EscapedBy(codepage::Utf8Path::Plain, to, rest)) << "from " << start;
            }
        }
    }
}
