/*
 * Checks that the decoder turns decimal escapes back into bytes and leaves other backslashes as
 * they are. DecodeWhole feeds a text in one call and then calls Finish, which the decoder needs
 * because an escape at the end may still be waiting for more digits. The split test compares three
 * feeds with that result, and the last test undoes the encoder on random bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoder/EncodeForLua.h"
#include "encoder/LuaEscapeDecoder.h"

namespace {

struct Row {
    const char* name;
    AnsiText input;
    AnsiText expected;
};

// An escape takes up to three digits, so \2551 is byte 255 and then the character 1. In the
// doubled marker row the first backslash has no digit after it and stays, and \65 then gives A.
const Row Rows[] = {
    {"three digits", "\\192", "\xC0"},
    {"digit after escape", "\\2551", "\xFF" "1"},
    {"one digit", "\\9x", "\tx"},
    {"two digits at the end", "a\\10", "a\n"},
    {"zero", "\\000", AnsiText(1, '\0')},
    {"too large stays", "\\256", "\\256"},
    {"too large then digit", "\\9999", "\\9999"},
    {"marker without digit", "\\x\\", "\\x\\"},
    {"doubled marker", "\\\\65", "\\A"},
    {"no escapes", "plain \xB9 text", "plain \xB9 text"},
    {"empty", "", ""},
};

AnsiText DecodeWhole(std::string_view text) {
    LuaEscapeDecoder decoder;
    AnsiText output;
    decoder.Feed(text, output);
    decoder.Finish(output);
    return output;
}

}  // namespace

TEST(LuaEscapeDecoder, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeWhole(row.input), row.expected);
    }
}

TEST(LuaEscapeDecoder, AnySplitGivesTheWhole) {
    // Holds escapes of one, two and three digits, a value over 255 and backslashes without digits,
    // so the cuts fall inside each of these. It ends in a two-digit escape that only Finish can
    // settle.
    const std::string text = "\\1\\25\\2551\\256\\\\0\\x\\12";
    const AnsiText whole = DecodeWhole(text);
    for (std::size_t a = 0; a <= text.size(); ++a) {
        for (std::size_t b = a; b <= text.size(); ++b) {
            LuaEscapeDecoder decoder;
            AnsiText output;
            decoder.Feed(std::string_view(text).substr(0, a), output);
            decoder.Feed(std::string_view(text).substr(a, b - a), output);
            decoder.Feed(std::string_view(text).substr(b), output);
            decoder.Finish(output);
            ASSERT_EQ(output, whole) << "cut at " << a << " and " << b;
        }
    }
}

TEST(LuaEscapeDecoder, UndoesTheEncoderForTextWithoutMarkers) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20; ++i) {
        // Backslash is left out because the encoder copies it: a raw \65 would pass through
        // unchanged and come back as A.
        AnsiText text(500, '\0');
        for (char& c : text)
            do c = static_cast<char>(byte(random));
            while (c == '\\');
        EXPECT_EQ(DecodeWhole(EncodeForLua(text)), text);
    }
}
