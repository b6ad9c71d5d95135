#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "codepage/Cp1251.h"
#include "codepage/Utf8ToCp1251Converter.h"

namespace {

struct Outcome {
    std::string text;
    std::optional<std::string> reason = std::nullopt;
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << '"' << o.text << "\" " << o.reason.value_or("ok") << " at " << o.line << ':' << o.column;
}

// Feeds the text cut at the given places. After a fault the converter
// promises nothing of its output, so only the fault and its place are kept:
// a test can see that they do not move with the cuts.
Outcome Convert(std::string_view text, std::size_t cutA, std::size_t cutB) {
    codepage::Utf8ToCp1251Converter converter;
    Outcome outcome;
    try {
        converter.Feed(text.substr(0, cutA), outcome.text);
        converter.Feed(text.substr(cutA, cutB - cutA), outcome.text);
        converter.Feed(text.substr(cutB), outcome.text);
        converter.Finish();
    } catch (const codepage::TextFault& e) {
        outcome.text.clear();
        outcome.reason = e.Reason;
        outcome.line = e.Where.Line;
        outcome.column = e.Where.Column;
    }
    return outcome;
}

// А..я in UTF-8: D0 90..D0 BF, then D1 80..D1 8F.
std::string Utf8Letter(std::size_t index) {
    const unsigned code = 0x410 + static_cast<unsigned>(index);
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

struct Row {
    const char* name;
    std::string input;
    Outcome expected;
};

const Row Rows[] = {
    {"Russian and Latin", "Привет, world!", {"\xCF\xF0\xE8\xE2\xE5\xF2, world!"}},
    {"outside the letter block", "Ёё№€\u00A0\u0098", {"\xA8\xB8\xB9\x88\xA0\x98"}},
    {"CR LF kept", "a\r\nб", {"a\r\n\xE1"}},
    {"no form", "ab\n\u00E9", {"", "U+00E9 has no windows-1251 form", 2, 1}},
    {"no form, four bytes", "ж\U0001F600", {"", "U+1F600 has no windows-1251 form", 1, 2}},
    {"column counts characters", "жжж\u4E2D", {"", "U+4E2D has no windows-1251 form", 1, 4}},
    {"stray continuation", "ok\x80", {"", "invalid UTF-8 sequence 80", 1, 3}},
    {"broken pair", "\xC3(", {"", "invalid UTF-8 sequence C3 28", 1, 1}},
    {"overlong two bytes", "\xC0\x80", {"", "invalid UTF-8 sequence C0", 1, 1}},
    {"overlong three bytes", "\xE0\x80\x80", {"", "invalid UTF-8 sequence E0 80", 1, 1}},
    {"surrogate", "x\n\n\xED\xA0\x80", {"", "invalid UTF-8 sequence ED A0", 3, 1}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", {"", "invalid UTF-8 sequence F4 90", 1, 1}},
    {"not a lead", "\xFF", {"", "invalid UTF-8 sequence FF", 1, 1}},
    {"third byte wrong", "я\xE2\x82z", {"", "invalid UTF-8 sequence E2 82 7A", 1, 2}},
    {"cut off at the end", "line\nя\xE2\x82", {"", "incomplete UTF-8 sequence E2 82 at the end of the text", 2, 2}},
    {"empty", "", {""}},
};

}  // namespace

TEST(Utf8ToCp1251, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Convert(row.input, 0, 0), row.expected);
        if (!row.expected.reason) {
            EXPECT_EQ(codepage::Utf8ToCp1251(row.input), row.expected.text);
        } else {
            EXPECT_THROW(codepage::Utf8ToCp1251(row.input), codepage::TextFault);
        }
    }
}

TEST(Utf8ToCp1251, CutsAnywhereChangeNothing) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        const std::string& text = row.input;
        for (std::size_t a = 0; a <= text.size(); ++a)
            for (std::size_t b = a; b <= text.size(); ++b)
                ASSERT_EQ(Convert(text, a, b), row.expected) << "cut at " << a << " and " << b;
    }
}

TEST(Utf8ToCp1251, LongTextKeepsItsPlaces) {
    // Runs of ASCII of every length, with letters and a fault placed at odd
    // offsets inside and after them.
    std::string text;
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        text += std::string(static_cast<std::size_t>(i), 'a') + "б\r\n";
        expected += std::string(static_cast<std::size_t>(i), 'a') + "\xE1\r\n";
    }
    EXPECT_EQ(Convert(text, 333, 1000), (Outcome{expected}));
    EXPECT_EQ(Convert(text + std::string(13, 'z') + "\xF0\x9F", 0, 0),
              (Outcome{"", "incomplete UTF-8 sequence F0 9F at the end of the text", 51, 14}));
}

namespace {

// Random texts of every kind of character, half of them with one fault put
// in at a random place.
std::string RandomText(std::mt19937& random) {
    static const char* const Others[] = {"Ё", "ё", "№", "—", "«", "»", "€", "\u0098", "\u00A0", "Ў", "ґ"};
    static const char* const Faults[] = {"é", "中", "\U0001F600", "\x80", "\xD0" "a", "\xC0\xAF", "\xFF",
                                         "\xED\xA0\x80", "\xD1\xD1", "\xE2\x82"};
    std::string text;
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t length = 20 + pick(300);
    const std::size_t faultAt = pick(2) == 0 ? pick(length) : length;
    for (std::size_t i = 0; i < length; ++i) {
        if (i == faultAt) text += Faults[pick(std::size(Faults))];
        const std::size_t kind = pick(10);
        if (kind < 4)
            text += "ab \n.,!"[pick(7)];
        else if (kind < 9)
            text += Utf8Letter(pick(64));
        else
            text += Others[pick(std::size(Others))];
    }
    return text;
}

}  // namespace

// Pieces of one byte hold back every character that is more than one byte
// and never reach the fast path, so they are the reference for whole texts.
Outcome ByteByByte(std::string_view text) {
    codepage::Utf8ToCp1251Converter converter;
    Outcome single;
    try {
        for (char c : text) converter.Feed(std::string_view(&c, 1), single.text);
        converter.Finish();
    } catch (const codepage::TextFault& e) {
        single = {"", e.Reason, e.Where.Line, e.Where.Column};
    }
    return single;
}

TEST(Utf8ToCp1251, BlocksAgreeWithCharacterByCharacter) {
    std::mt19937 random(1251);
    for (int i = 0; i < 400; ++i) {
        const std::string text = RandomText(random);
        ASSERT_EQ(Convert(text, 0, 0), ByteByByte(text)) << "text " << i;
    }
}

// Every two-byte sequence, well formed or not, at each place of a block the
// fast path reads whole.
TEST(Utf8ToCp1251, EveryPairInsideABlock) {
    for (unsigned lead = 0xC0; lead <= 0xDF; ++lead) {
        for (unsigned next = 0; next <= 0xFF; ++next) {
            for (std::size_t at = 1; at <= 8; ++at) {
                std::string text = "я" + std::string(at, 'a');
                text += {static_cast<char>(lead), static_cast<char>(next)};
                text += "bcdefghijklmnop";
                ASSERT_EQ(Convert(text, 0, 0), ByteByByte(text)) << std::hex << lead << ' ' << next << " at " << at;
            }
        }
    }
}

namespace {

Outcome ConvertBy(codepage::Utf8Path path, std::string_view text) {
    codepage::Utf8ToCp1251Converter converter(path);
    Outcome outcome;
    try {
        converter.Feed(text, outcome.text);
        converter.Finish();
    } catch (const codepage::TextFault& e) {
        outcome = {"", e.Reason, e.Where.Line, e.Where.Column};
    }
    return outcome;
}

// Enough letters that a vector path reads whole blocks of them.
std::string LetterRun(std::size_t letters) {
    std::string run;
    for (std::size_t i = 0; i < letters; ++i) run += Utf8Letter(i * 7 % 64);
    return run;
}

}  // namespace

// Each vector path against the plain loops: the rows inside runs of
// letters, and every byte after the leads of the two letter ranges, of «
// and of the dash, at each place of a block.
TEST(Utf8ToCp1251, EachVectorPathAgreesWithThePlainLoops) {
    std::string ran;
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths()) ran.append(" ").append(codepage::Utf8PathName(path));
    std::printf("UTF-8 paths run here:%s\n", ran.c_str());
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths()) {
        SCOPED_TRACE(codepage::Utf8PathName(path));
        for (const Row& row : Rows) {
            const std::string text = LetterRun(20) + row.input + LetterRun(30);
            EXPECT_EQ(ConvertBy(path, text), ConvertBy(codepage::Utf8Path::Plain, text)) << row.name;
        }
        for (unsigned lead : {0xC2u, 0xD0u, 0xD1u, 0xE2u}) {
            for (unsigned next = 0; next <= 0xFF; ++next) {
                for (std::size_t at = 0; at <= 33; ++at) {
                    std::string text = "я" + std::string(at, 'a');
                    text += {static_cast<char>(lead), static_cast<char>(next)};
                    text += LetterRun(24);
                    ASSERT_EQ(ConvertBy(path, text), ConvertBy(codepage::Utf8Path::Plain, text))
                        << std::hex << lead << ' ' << next << " at " << std::dec << at;
                }
            }
        }
    }
}

// An empty piece, even one without data, between the two bytes of a letter.
TEST(Utf8ToCp1251, EmptyPieceInsideALetter) {
    codepage::Utf8ToCp1251Converter converter;
    std::string out;
    converter.Feed("\xD1", out);
    converter.Feed(std::string_view(), out);
    converter.Feed("\x8F", out);
    converter.Finish();
    EXPECT_EQ(out, "\xFF");
}
