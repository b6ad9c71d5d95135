// The rules that judge a run of text by its bytes, at the shapes each editor accident gives, and swept
// over every letter and sign of windows-1251 misread up to three times.
#include <gtest/gtest.h>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"

namespace {

using codepage::Encoding;
using codepage::ReadRun;
using codepage::RunShape;

// Each round takes the UTF-8 bytes for windows-1251 letters and stores those as UTF-8 again. П is
// D0 9F, which become Р and џ, four bytes in place of two; a second round does the same to those
// four.
std::string Misread(std::string_view utf8, int times) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) text = codepage::MisreadAsCp1251(text);
    return text;
}

struct Row {
    const char* Name;
    std::string Bytes;
    RunShape Shape;
    int Misreadings;
    // In UTF-8 even where Bytes is windows-1251. Ambiguous and Replaced rows expect the bytes back
    // unchanged, including the row of U+FFFD misread once, whose count is 1.
    std::string Text;  // the text meant
};

// Neighbours decide many of these rows. DF AB is Я« in windows-1251 but also one valid UTF-8 pair,
// so alone it is Ambiguous, while the same pair before a windows-1251 word is Cp1251. И is D0 98
// in UTF-8, which is why U+FFFD straight after Р can still be restored, and after another letter
// cannot.
const Row Rows[] = {
    {"ASCII", "abc", RunShape::Ascii, 0, "abc"},
    {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", RunShape::Cp1251, 0, "Привет"},
    {"windows-1251 with a valid pair inside", "\xDF\xAB \xEC\xE8\xF0", RunShape::Cp1251, 0, "Я« мир"},
    {"UTF-8", "Привет", RunShape::Utf8, 0, "Привет"},
    {"UTF-8 of other scripts", "中文 😀", RunShape::Utf8, 0, "中文 😀"},
    {"misread, beyond windows-1251", Misread("Ура 😀", 1), RunShape::Misread, 1, "Ура 😀"},
    {"misread once", "РџСЂРёРІРµС‚", RunShape::Misread, 1, "Привет"},
    {"misread, a dash and a number sign", Misread("— №", 1), RunShape::Misread, 1, "— №"},
    {"misread twice", Misread("Привет", 2), RunShape::Misread, 2, "Привет"},
    {"И goes through 0x98", Misread("Игра", 1), RunShape::Misread, 1, "Игра"},
    {"И misread by an editor that shows 0x98 as U+FFFD", "Р\xEF\xBF\xBDРіСЂР°", RunShape::Misread, 1, "Игра"},
    {"Р and U+FFFD alone is И", "Р\xEF\xBF\xBD", RunShape::Misread, 1, "И"},
    {"U+FFFD after another letter is lost text", "Р°\xEF\xBF\xBD", RunShape::Replaced, 0, "Р°\xEF\xBF\xBD"},
    {"a misread Latin letter reads both ways", "Г©", RunShape::Ambiguous, 0, "Г©"},
    {"misread twice, Latin at the bottom", Misread("ß", 2), RunShape::Ambiguous, 0, Misread("ß", 2)},
    {"misread three times, a sign at the bottom", Misread("«", 3), RunShape::Ambiguous, 0, Misread("«", 3)},
    {"Р and a sign is a letter misread, whatever it was", "Р\xC2\xBB", RunShape::Misread, 1, "л"},
    {"UTF-8 Я« is Cyrillic, not a misread NKo letter", "Я«", RunShape::Utf8, 0, "Я«"},
    {"U+FFFD", "\xEF\xBF\xBD\xEF\xBF\xBD", RunShape::Replaced, 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"U+FFFD misread later", Misread("\xEF\xBF\xBD", 1), RunShape::Replaced, 1, Misread("\xEF\xBF\xBD", 1)},
    {"windows-1251 capital and sign", "\xDF\xAB", RunShape::Ambiguous, 0, "\xDF\xAB"},
    {"a degree sign in UTF-8", "25\xC2\xB0", RunShape::Ambiguous, 0, "25\xC2\xB0"},
};

TEST(Misreading, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const codepage::RunReading reading = ReadRun(row.Bytes);
        EXPECT_EQ(reading.Shape, row.Shape);
        EXPECT_EQ(reading.Misreadings, row.Misreadings);
        EXPECT_EQ(codepage::MeantText(reading, row.Bytes), row.Text);
        // Windows-1251 storage is expected for the Cp1251 shape alone; an Ambiguous run counts as
        // UTF-8, even the bare DF AB.
        EXPECT_EQ(reading.StoredIn, row.Shape == RunShape::Cp1251 ? Encoding::Cp1251 : Encoding::Utf8);
    }
}

// Every Cyrillic letter of windows-1251 beside a lowercase word, as a user
// types it: alone in windows-1251, in UTF-8, and misread one to three times.
TEST(Misreading, EveryLetterEveryDepth) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // The word is built in UTF-8 and each form below is derived from it, so one string serves
        // as the expected text at every depth. The three letters added give the evidence that a
        // short run such as DF AB lacks.
        const std::string word = codepage::Cp1251ToUtf8(std::string(1, static_cast<char>(byte))) + "дом";
        if (!codepage::HoldsCyrillicLetter(word)) continue;
        SCOPED_TRACE(byte);
        EXPECT_EQ(ReadRun(codepage::Utf8ToCp1251(word)).Shape, RunShape::Cp1251);
        EXPECT_EQ(ReadRun(word).Shape, RunShape::Utf8);
        for (int times = 1; times <= 3; ++times) {
            const codepage::RunReading reading = ReadRun(Misread(word, times));
            EXPECT_EQ(reading.Shape, RunShape::Misread);
            // The count has to be exact, not just above zero, since MeantText gets the depth from
            // the reading: one round too few or too many would not give the word back.
            EXPECT_EQ(reading.Misreadings, times);
            EXPECT_EQ(codepage::MeantText(reading, Misread(word, times)), word);
        }
    }
}

}  // namespace
