// The one reader of a script's characters: what it makes of each kind of bytes, and where the lexer may cut.
#include <gtest/gtest.h>

#include <string>

#include "codepage/Unicode.h"
#include "luasource/internal/SourceCharacters.h"

namespace {

using codepage::Encoding;
using luasource::ReadCharacter;
using luasource::SourceCharacter;

// A row expects either a character or a fault. A character has its Code and Length and a Bad of 0;
// a fault has 0 for both, and Bad counts the bytes that belong to it.
struct Row {
    const char* Name;
    std::string Bytes;
    Encoding From;
    char32_t Code;
    std::size_t Length;
    std::size_t Bad;
};

// Bad includes the byte that broke the sequence, if there is one: F0 9F 98 followed by a quote
// gives 4, while E2 82 at the end of the text gives 2. C0 can never start a character, so it is
// bad alone.
const Row Rows[] = {
    {"ASCII", "a\xD0", Encoding::Utf8, 'a', 1, 0},
    {"two bytes", "\xD0\xBF!", Encoding::Utf8, 0x43F, 2, 0},
    {"three bytes", "\xE2\x80\x94", Encoding::Utf8, 0x2014, 3, 0},
    {"four bytes", "\xF0\x9F\x98\x80", Encoding::Utf8, 0x1F600, 4, 0},
    {"cut short by the next byte", "\xF0\x9F\x98'", Encoding::Utf8, 0, 0, 4},
    {"cut by the end of the text", "\xE2\x82", Encoding::Utf8, 0, 0, 2},
    {"a stray continuation byte", "\x80\xD0\xBF", Encoding::Utf8, 0, 0, 1},
    {"an overlong form", "\xC0\xAF", Encoding::Utf8, 0, 0, 1},
    {"a surrogate", "\xED\xA0\x80", Encoding::Utf8, 0, 0, 2},
    {"windows-1251: every byte a character", "\xD0\xBF", Encoding::Cp1251, 0x420, 1, 0},
    {"windows-1251: the byte with no letter", "\x98", Encoding::Cp1251, 0x98, 1, 0},
};

TEST(SourceCharacters, ReadCharacter) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const SourceCharacter read = ReadCharacter(row.Bytes.data(), row.Bytes.data() + row.Bytes.size(), row.From);
        EXPECT_EQ(read.Length, row.Length);
        EXPECT_EQ(read.Bad, row.Bad);
        EXPECT_EQ(read.Code, row.Code);
    }
}

// A piece may end only where no character is cut: wherever the end falls
// inside a character, the cut goes back to its lead.
TEST(SourceCharacters, UnfinishedStartAtEveryCut) {
    const std::string text = "a\xD0\xBF\xE2\x80\x94\xF0\x9F\x98\x80";
    // Where each character starts, with the end of the text as the last entry: the lengths 1, 2, 3
    // and 4 add up to 1, 3, 6 and 10. A change to the text needs a change here.
    const std::size_t starts[] = {0, 1, 3, 6, 10};
    for (std::size_t to = 0; to <= text.size(); ++to) {
        SCOPED_TRACE(to);
        std::size_t lead = 0;
        for (std::size_t start : starts)
            if (start <= to) lead = start;
        // With the end at 5, the last start is 3 and its character needs three bytes, up to 6, so
        // the cut must go back to 3. With the end at 6 nothing is cut and the end stays.
        const bool whole = lead == to || lead + codepage::Utf8SequenceLength(static_cast<unsigned char>(text[lead])) == to;
        EXPECT_EQ(luasource::UnfinishedStart(text.data(), 0, to), whole ? to : lead);
    }
}

TEST(SourceCharacters, CountColumns) {
    const std::string text = "a\xD0\xBF\xF0\x9F\x98\x80\x80";
    // Continuation bytes add no column, not even the stray one at the end, so only 'a' and the two
    // lead bytes count. Without UTF-8 each of the eight bytes is a column.
    EXPECT_EQ(luasource::CountColumns(text.data(), text.data() + text.size(), true), 3u);
    EXPECT_EQ(luasource::CountColumns(text.data(), text.data() + text.size(), false), text.size());
}

}  // namespace
