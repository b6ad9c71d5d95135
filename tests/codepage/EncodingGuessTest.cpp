// The judge of a whole text against a reading of it character by character,
// and the guess by a stream's first character beyond ASCII.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "codepage/EncodingGuess.h"
#include "codepage/Unicode.h"

namespace {

using codepage::Encoding;

// The oracle: every character beyond ASCII decodes whole.
Encoding ReadWhole(std::string_view text) {
    // Unsigned, since plain char may be signed: a byte such as D0 would then be negative and pass
    // for ASCII in the test below.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = codepage::DecodeUtf8(p + i, text.size() - i, code);
        // A length of zero or less covers both a broken sequence and one cut short by the end of
        // the text. One of these anywhere settles the whole text as windows-1251, and stopping
        // here also keeps i from standing still.
        if (length <= 0) return Encoding::Cp1251;
        i += static_cast<std::size_t>(length);
    }
    return Encoding::Utf8;
}

// With the default piece the text goes in as one feed: substr clips npos to what is left, and the
// step then takes at from 0 to npos, past any size, which ends the loop. An empty text is never
// fed at all, so Finish must answer for a guess that saw nothing. A piece of 0 would never
// advance.
Encoding Judge(std::string_view text, std::size_t piece = std::string_view::npos) {
    codepage::WholeTextGuess guess;
    for (std::size_t at = 0; at < text.size(); at += piece)
        if (!guess.Feed(text.substr(at, piece))) break;
    return guess.Finish();
}

const char* NameOf(Encoding encoding) { return encoding == Encoding::Utf8 ? "UTF-8" : "windows-1251"; }

}  // namespace

TEST(WholeTextGuess, Rows) {
    struct Row {
        const char* name;
        std::string text;
        Encoding expected;
    };
    const Row rows[] = {
        {"empty", "", Encoding::Utf8},
        {"ASCII", "x = 'a'\n", Encoding::Utf8},
        {"Russian in UTF-8", "x = 'Привет, мир' -- ёЁ №", Encoding::Utf8},
        {"dash, euro and emoji", "a — € 😀", Encoding::Utf8},
        {"Russian in windows-1251", "x = '\xCF\xF0\xE8\xE2\xE5\xF2'", Encoding::Cp1251},
        {"first letters like UTF-8", "\xC2\xAB\xEF\xF3\xF2\xE8\xBB", Encoding::Cp1251},
        {"a fault far into the text", std::string(100000, 'x') + "жж\xFF", Encoding::Cp1251},
        {"cut short by the end", "abc\xD0", Encoding::Cp1251},
        {"overlong", "\xC0\xAF", Encoding::Cp1251},
        {"surrogate", "\xED\xA0\x80", Encoding::Cp1251},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Encoding::Cp1251},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The oracle is held to the same rows first, because the sweeps below have no other source
        // for the expected answer.
        EXPECT_EQ(ReadWhole(row.text), row.expected) << "the oracle";
        EXPECT_EQ(Judge(row.text), row.expected);
        // Sizes from 1 to 9 go one past a word of eight, so cuts fall inside characters as well as
        // between them, and the answer must not move with them.
        for (std::size_t piece = 1; piece <= 9; ++piece) EXPECT_EQ(Judge(row.text, piece), row.expected);
    }
}

// Every sequence of two bytes at every place in a word of eight, and every
// three bytes that start beyond ASCII across a word's end, between text of
// each kind.
TEST(WholeTextGuess, EverySequenceAgainstTheOracle) {
    // With seven letters before it, the pair lies on bytes 7 and 8 and so straddles the first
    // word's end.
    for (std::size_t before = 0; before < 8; ++before)
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 0; b < 256; ++b) {
                const std::string text = std::string(before, 'a') + static_cast<char>(a) + static_cast<char>(b) + "жж";
                ASSERT_EQ(Judge(text), ReadWhole(text)) << before << " " << a << " " << b;
            }
    // Three two-byte letters and an a fill bytes 0 to 6, so the first byte tried is the last of
    // its word and the other two open the next. E2 80 94 makes a dash and the text stays UTF-8; F0
    // 9F 98 still lacks a byte when the D0 of the closing letter comes, so that text is
    // windows-1251.
    for (unsigned a = 0xC0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned c = 0; c < 256; ++c) {
                const std::string text = std::string("жжжa") + static_cast<char>(a) + static_cast<char>(b) + static_cast<char>(c) + "ж";
                ASSERT_EQ(Judge(text), ReadWhole(text)) << a << " " << b << " " << c;
            }
}

// Texts of Russian, other characters and stray bytes, fed whole and in pieces.
TEST(WholeTextGuess, RandomTextsInPieces) {
    // The first seven parts are whole characters and the last five are fragments. Fragments can
    // still join into a valid character, as D0 and 80 make U+0400, so the expected answer has to
    // come from the oracle and not from which parts were drawn.
    const std::string parts[] = {"a", " ", "ж", "Я", "ё", "—", "😀", "\xD0", "\x80", "\xE2\x80", "\xFF", "\xC0"};
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(1251);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        const std::size_t kinds = random() % 3 == 0 ? std::size(parts) : 7;  // mostly well-formed
        for (int k = 0; k < count; ++k) text += parts[random() % kinds];
        const Encoding expected = ReadWhole(text);
        SCOPED_TRACE(NameOf(expected));
        ASSERT_EQ(Judge(text), expected) << text;
        // The added 1 keeps the piece from being 0, with which Judge would loop for ever.
        ASSERT_EQ(Judge(text, 1 + random() % 9), expected) << text;
    }
}

TEST(WholeTextGuess, BeyondAscii) {
    codepage::WholeTextGuess ascii, russian;
    ascii.Feed(std::string(100, 'a'));
    // E0 alone is an unfinished sequence, yet it must already count as beyond ASCII, before any
    // Finish.
    russian.Feed(std::string(100, 'a') + "\xE0");
    EXPECT_FALSE(ascii.BeyondAscii());
    EXPECT_TRUE(russian.BeyondAscii());
}

TEST(GuessByFirstCharacter, Rows) {
    struct Row {
        const char* name;
        std::string bytes;  // from the first byte beyond ASCII
        bool more;
        std::optional<Encoding> expected;
        char32_t code;
    };
    // C2 AB could be two windows-1251 letters, but here the first whole character decides for
    // UTF-8, while WholeTextGuess, which reads on, calls a longer text with the same start
    // windows-1251. E2 80 shows what more does: no answer while bytes may follow, and the letter
    // U+0432 from E2 alone once none can.
    const Row rows[] = {
        {"a Russian letter in UTF-8", "я", true, Encoding::Utf8, 0x44F},
        {"three bytes", "—", true, Encoding::Utf8, 0x2014},
        {"a windows-1251 letter", "\xFF ", true, Encoding::Cp1251, 0x44F},
        {"two letters that form UTF-8", "\xC2\xAB", true, Encoding::Utf8, 0xAB},
        {"too few to tell", "\xE2\x80", true, std::nullopt, 0},
        {"cut off by the end", "\xE2\x80", false, Encoding::Cp1251, 0x432},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char32_t code = 0;
        const auto* p = reinterpret_cast<const unsigned char*>(row.bytes.data());
        EXPECT_EQ(codepage::GuessByFirstCharacter(p, row.bytes.size(), row.more, code), row.expected);
        // Without an answer the code is left unchecked, so the 0 in that row is only a filler.
        if (row.expected) {
            EXPECT_EQ(code, row.code);
        }
    }
}
