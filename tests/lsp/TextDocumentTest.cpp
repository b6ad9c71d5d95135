// Positions: byte offsets as LSP lines and characters in UTF-8, UTF-16 and UTF-32, at every kind of line end.
#include <gtest/gtest.h>

#include "lsp/TextDocument.h"

namespace {

using lsp::Position;
using lsp::PositionEncoding;
using lsp::TextDocument;

// "aП😀b" CR LF "c" CR "d" LF CR "e": П is 2 bytes of UTF-8 and one unit of
// UTF-16; the emoji is 4 bytes, two UTF-16 units, one character. LF CR is
// two line ends for LSP, so line 3 is empty.
const std::string Mixed = "a\xD0\x9F\xF0\x9F\x98\x80" "b\r\nc\rd\n\re";

struct Row {
    std::size_t offset;
    std::size_t line;
    std::size_t utf8, utf16, utf32;
};

const Row Rows[] = {
    {0, 0, 0, 0, 0},   {1, 0, 1, 1, 1},  // before П
    {3, 0, 3, 2, 2},   // before the emoji
    {7, 0, 7, 4, 3},   // before b
    {8, 0, 8, 5, 4},   // the end of line 0, before CR LF
    {10, 1, 0, 0, 0},  {11, 1, 1, 1, 1},  // a lone CR ends line 1
    {12, 2, 0, 0, 0},  {14, 3, 0, 0, 0},  // LF then CR: an empty line between
    {15, 4, 0, 0, 0},  {16, 4, 1, 1, 1},  // the end of the text
};

TEST(TextDocument, OffsetsAndPositionsBothWays) {
    const TextDocument document(Mixed);
    EXPECT_EQ(document.LineCount(), 5u);
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.offset);
        const std::pair<PositionEncoding, std::size_t> columns[] = {
            {PositionEncoding::Utf8, row.utf8}, {PositionEncoding::Utf16, row.utf16}, {PositionEncoding::Utf32, row.utf32}};
        for (auto [encoding, character] : columns) {
            EXPECT_EQ(document.PositionOf(row.offset, encoding), (Position{row.line, character}));
            EXPECT_EQ(document.OffsetOf({row.line, character}, encoding), row.offset);
        }
    }
}

TEST(TextDocument, PositionsOutsideTheTextOrInsideACharacter) {
    const TextDocument document(Mixed);
    struct Case {
        const char* name;
        Position position;
        PositionEncoding encoding;
        std::size_t offset;
    };
    const Case cases[] = {
        {"past the line's end: before its break", {0, 100}, PositionEncoding::Utf16, 8},
        {"past the last line: the text's end", {9, 0}, PositionEncoding::Utf16, 16},
        {"between the emoji's surrogates", {0, 3}, PositionEncoding::Utf16, 3},
        {"inside П's bytes", {0, 2}, PositionEncoding::Utf8, 1},
        {"inside the emoji's bytes", {0, 5}, PositionEncoding::Utf8, 3},
        {"past the empty line's end", {3, 4}, PositionEncoding::Utf32, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document.OffsetOf(c.position, c.encoding), c.offset);
    }
    // A place between CR and LF is the end of its line.
    EXPECT_EQ(document.PositionOf(9, PositionEncoding::Utf16), (Position{0, 5}));
    EXPECT_EQ(document.PositionOf(1000, PositionEncoding::Utf16), (Position{4, 1}));
}

TEST(TextDocument, ReplaceReadsTheLinesAgain) {
    TextDocument document("a\rb\nc");
    EXPECT_EQ(document.LineCount(), 3u);
    document.Replace(2, 2, "\n");  // the CR and the new LF are one line end now
    EXPECT_EQ(document.Text(), "a\r\nb\nc");
    EXPECT_EQ(document.LineCount(), 3u);
    EXPECT_EQ(document.PositionOf(3, PositionEncoding::Utf16), (Position{1, 0}));
    document.Replace(1, 4, "\xD0\x9F");
    EXPECT_EQ(document.Text(), "a\xD0\x9F\nc");
    EXPECT_EQ(document.PositionOf(3, PositionEncoding::Utf16), (Position{0, 2}));
    document.Replace(0, 100, "");
    EXPECT_EQ(document.LineCount(), 1u);
}

TEST(TextDocument, EmptyTextAndTrailingBreak) {
    EXPECT_EQ(TextDocument("").PositionOf(0, PositionEncoding::Utf16), (Position{0, 0}));
    const TextDocument document("x\r\n");
    EXPECT_EQ(document.LineCount(), 2u);
    EXPECT_EQ(document.PositionOf(3, PositionEncoding::Utf16), (Position{1, 0}));
    EXPECT_EQ(document.OffsetOf({1, 0}, PositionEncoding::Utf16), 3u);
}

}  // namespace
