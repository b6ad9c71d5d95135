/*
 * Checks the Lua encoder against fixed rows, against a second statement of its rule, and against
 * itself. ExpectedFor gives the answer for a single byte, and the random texts then test
 * properties that need no table: encoding twice equals encoding once, and text appended in two
 * pieces equals the whole. The last test takes the plain loop as the reference and compares the
 * supported paths with it, through EncodedBy and the texts of PathTexts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>
#include <string>

#include "encoder/EncodeForLua.h"

namespace {

struct Row {
    const char* name;
    AnsiText input;
    AnsiText expected;
};

// An escape has three digits even for low bytes. Tab followed by 7 gives \0097, which reads back
// as byte 9 and then 7; without the padding \97 would be the single byte 97, the letter a.
const Row Rows[] = {
    {"empty", "", ""},
    {"first capital", "\xC0", "\\192"},
    {"last capital", "\xDF", "\\223"},
    {"first small", "\xE0", "\\224"},
    {"last small", "\xFF", "\\255"},
    {"zhe and hard sign", "\xC6\xFA", "\\198\\250"},
    {"sentence", "\xCF\xF0\xE8\xE2\xE5\xF2, world!", "\\207\\240\\232\\226\\229\\242, world!"},
    {"numero stays one byte", "\xB9" "5 \xF2\xE5\xF1\xF2", "\xB9" "5 \\242\\229\\241\\242"},
    {"brackets and braces", "x = [y] {z}", "x = [y] {z}"},
    {"digit after letter", "\xFF" "1", "\\2551"},  // split: "\xFF1" is one hex escape
    {"quote and backslash kept", "\"\\", "\"\\"},
    {"already encoded", "\\192\\255", "\\192\\255"},
    {"CR LF", "a\r\nb", "a\\013\\010b"},
    {"tab", "\t", "\\009"},
    {"apostrophe and underscore", "it's_", "it\\039s\\095"},
    {"delete", "\x7F", "\\127"},
    {"yo capital and small", "\xA8\xB8", "\\168\\184"},
    {"NUL inside", AnsiText("a\0b", 3), "a\\000b"},
    {"digit after low escape", "\t7", "\\0097"},
};

// The rule as a reader of the output would state it, independent of the tables.
AnsiText ExpectedFor(unsigned char c) {
    // Apostrophe and underscore are absent from this list, so they are expected as \039 and \095.
    // NUL is escaped as well: find searches only the string's own characters, not its terminator.
    // 0xB9 is the one byte above ASCII that is copied.
    const std::string symbols = "~`-=!@#$%^&*()\";:?/+,.\\|[]{}<> \xB9";
    const bool copied = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        symbols.find(static_cast<char>(c)) != std::string::npos;
    if (copied) return AnsiText(1, static_cast<char>(c));
    // The result needs five chars: the backslash, three digits and the terminating NUL. A byte is
    // at most 255, so %03u cannot write a fourth digit.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));
    return escape;
}

AnsiText RandomText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    AnsiText text(length, '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

}  // namespace

TEST(EncodeForLua, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EncodeForLua(row.input), row.expected);
    }
}

TEST(EncodeForLua, EveryByteAlone) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(EncodeForLua(AnsiText(1, static_cast<char>(c))), ExpectedFor(static_cast<unsigned char>(c)));
    }
}

// This holds because an escape is made of a backslash and digits, which the encoder copies
// unchanged. The fixed seed repeats the same texts from run to run, so a failure can be
// reproduced.
TEST(EncodeForLua, EncodingTwiceChangesNothing) {
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        const AnsiText once = EncodeForLua(RandomText(random, 300));
        EXPECT_EQ(EncodeForLua(once), once);
    }
}

TEST(EncodeForLua, PiecesGiveTheWhole) {
    std::mt19937 random(11);
    // Longer than the encoder's internal block, so its seams are crossed too.
    const AnsiText text = RandomText(random, 10000);
    const AnsiText whole = EncodeForLua(text);
    // Cut 0 makes the first piece empty and 9999 leaves a single byte for the second. 4095 and
    // 4096 shift where the second call begins in relation to a 4096-byte block.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{9999}}) {
        SCOPED_TRACE(cut);
        // Starting from a filled string shows that the call appends and leaves what was there
        // alone.
        AnsiText pieces = "prefix";
        AppendEncodedForLua(pieces, std::string_view(text).substr(0, cut));
        AppendEncodedForLua(pieces, std::string_view(text).substr(cut));
        EXPECT_EQ(pieces, "prefix" + whole);
    }
}

namespace {

AnsiText EncodedBy(EncodePath path, std::string_view text) {
    AnsiText output;
    AppendEncodedForLua(output, text, path);
    return output;
}

// Texts that put each kind of byte at each place of a vector's block: runs
// that need no escape, letters only, every byte in turn, and random bytes.
std::vector<AnsiText> PathTexts() {
    std::vector<AnsiText> texts = {AnsiText(64, 'x'), AnsiText(100, '\xE0'), AnsiText(37, '\xB9'), "\t7 it's_ \xFF" "1"};
    AnsiText everyByte;
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    texts.push_back(everyByte);
    std::mt19937 random(13);
    // Lengths just below, at and just above 16 and 32 leave tails of different sizes after whole
    // blocks; 1000 gives a longer run.
    for (std::size_t length : {15u, 16u, 17u, 31u, 33u, 64u, 1000u}) texts.push_back(RandomText(random, length));
    AnsiText latinThenRussian(40, 'a');
    latinThenRussian += "\xCF\xF0\xE8\xE2\xE5\xF2, world!\r\n";
    // The copy in the list is then doubled by the next line, from 56 to 112 bytes, so a plain run
    // also follows the escaped CR LF.
    texts.push_back(latinThenRussian);
    texts.back() += latinThenRussian;
    return texts;
}

}  // namespace

TEST(EncodePaths, EachWritesWhatThePlainLoopWrites) {
    std::string ran;
    // The names are gathered and printed so that a log shows which paths the run really compared.
    for (EncodePath path : SupportedEncodePaths()) ran.append(" ").append(EncodePathName(path));
    std::printf("encode paths run here:%s (chosen: %s)\n", ran.c_str(), std::string(EncodePathName(ChosenEncodePath())).c_str());
    for (EncodePath path : SupportedEncodePaths()) {
        SCOPED_TRACE(EncodePathName(path));
        for (const AnsiText& text : PathTexts()) {
            const AnsiText expected = EncodedBy(EncodePath::Plain, text);
            // Every start, so that each byte meets each place in a block.
            for (std::size_t start = 0; start < std::min<std::size_t>(text.size(), 33); ++start) {
                SCOPED_TRACE(start);
                const std::string_view rest = std::string_view(text).substr(start);
                EXPECT_EQ(EncodedBy(path, rest), EncodedBy(EncodePath::Plain, rest));
            }
            EXPECT_EQ(EncodedBy(path, text), expected);
        }
    }
}
