// The rules that judge a run of text by its bytes, at the shapes each editor accident gives, and swept
// over every letter and sign of windows-1251 misread up to three times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"

namespace {

using codepage::Encoding;
using codepage::ReadRun;
using codepage::RunShape;

// Each pass feeds the previous pass's output back in, so the text grows with the depth and zero
// passes return it unchanged. One pass over П, bytes D0 9F, gives the two letters Рџ, and a second
// pass misreads the UTF-8 bytes of those two.
std::string Misread(std::string_view utf8, int times) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) text = codepage::MisreadAsCp1251(text);
    return text;
}

struct Row {
    const char* Name;
    // Raw bytes, not always valid UTF-8: the windows-1251 rows hold single-byte letters written as
    // hex escapes.
    std::string Bytes;
    RunShape Shape;
    int Misreadings;
    // For an Ambiguous or Replaced row this equals Bytes, even where Misreadings is 1: such a run
    // is handed back as it stands and nothing is undone.
    std::string Text;  // the text meant
};

// Several rows sit in pairs on either side of a limit. Рџ undoes to the single letter П and stays
// Ambiguous, while РґР° undoes to D0 B4 D0 B0, two letters, and counts as Misread. Likewise U+FFFD
// after Р can stand for the 98 of И (D0 98), but after the complete pair Р° it has nothing to
// continue.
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
    {"Р and a sign alone reads both ways: л misread, or typed so", "Р\xC2\xBB", RunShape::Ambiguous, 0, "Р»"},
    {"a lone letter misread reads both ways", "Рџ", RunShape::Ambiguous, 0, "Рџ"},
    {"two letters misread convince", "РґР°", RunShape::Misread, 1, "да"},
    {"a lone Ѝ is no misreading that convinces", "РЌ", RunShape::Ambiguous, 0, "РЌ"},
    {"nor a lone Ӧ", "У¦", RunShape::Ambiguous, 0, "У¦"},
    {"UTF-8 Я« is no misread NKo letter, and too short to tell from windows-1251", "Я«", RunShape::Ambiguous, 0, "Я«"},
    {"Greek is UTF-8", "λόγος και τέχνη", RunShape::Utf8, 0, "λόγος και τέχνη"},
    {"U+FFFD", "\xEF\xBF\xBD\xEF\xBF\xBD", RunShape::Replaced, 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"U+FFFD misread later", Misread("\xEF\xBF\xBD", 1), RunShape::Replaced, 1, Misread("\xEF\xBF\xBD", 1)},
    {"windows-1251 capital and sign", "\xDF\xAB", RunShape::Ambiguous, 0, "\xDF\xAB"},
    {"a degree sign in UTF-8", "25\xC2\xB0", RunShape::Ambiguous, 0, "25\xC2\xB0"},
};

// An editor that shows windows-1251's empty byte 0x98 as U+FFFD, as VS Code does, misreading times times.
std::string MisreadShowingEmpty(std::string_view utf8, int times) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) {
        const std::string misread = codepage::MisreadAsCp1251(text);
        // The pass is rebuilt from empty, so the next one misreads the bytes EF BF BD themselves,
        // as пїЅ, and not the 0x98 they replaced.
        text.clear();
        for (std::size_t at = 0; at < misread.size(); ++at) {
            // Matching bytes is enough to match characters, because C2 only ever starts a UTF-8
            // sequence. At the last byte compare sees a single byte, which cannot equal two.
            const bool empty = misread.compare(at, 2, "\xC2\x98") == 0;  // U+0098, as our table reads 0x98
            text += empty ? std::string("\xEF\xBF\xBD") : std::string(1, misread[at]);
            // Steps over the 98 of a replaced pair; the loop's own increment steps over the C2. И,
            // D0 98, thus becomes D0 A0 EF BF BD.
            at += empty ? 1 : 0;
        }
    }
    return text;
}

// Wherever 0x98 continues a character, U+FFFD stood for it, at every level; elsewhere it is lost text.
struct EmptyByteRow {
    const char* Name;
    std::string Bytes;
    RunShape Shape;
    // Counts passes whichever way each one showed 0x98, so a pass by the table followed by a pass
    // showing U+FFFD makes 2.
    int Misreadings;
    std::string Text;
};

// The byte can first turn up at a deeper level. мир is D0 BC D0 B8 D1 80, with no 98 in it, but
// its first misreading contains ј, which is D1 98, so only the second pass produces U+FFFD.
const EmptyByteRow EmptyByteRows[] = {
    {"С and U+FFFD is ј", MisreadShowingEmpty("ј", 1), RunShape::Misread, 1, "ј"},
    {"вЂ and U+FFFD is ‘", MisreadShowingEmpty("‘Да’", 1), RunShape::Misread, 1, "‘Да’"},
    {"the third of an emoji's four bytes", MisreadShowingEmpty("😀", 1), RunShape::Misread, 1, "😀"},
    {"мир misread twice", MisreadShowingEmpty("мир", 2), RunShape::Misread, 2, "мир"},
    {"at the second level only", MisreadShowingEmpty("Игра", 2), RunShape::Misread, 2, "Игра"},
    {"‘ misread twice", MisreadShowingEmpty("‘ёж’", 2), RunShape::Misread, 2, "‘ёж’"},
    {"misread by our table, then by an editor that shows U+FFFD", MisreadShowingEmpty(Misread("Игра", 1), 1),
     RunShape::Misread, 2, "Игра"},
    {"three levels", MisreadShowingEmpty("Ищи", 3), RunShape::Misread, 3, "Ищи"},
    {"after а, whose E0 wants A0 or more, it is lost", "а\xEF\xBF\xBD", RunShape::Replaced, 0, "а\xEF\xBF\xBD"},
    {"after a whole letter, lost", Misread("мир", 1) + "\xEF\xBF\xBD", RunShape::Replaced, 0,
     Misread("мир", 1) + "\xEF\xBF\xBD"},
    {"continuing nothing at the second level, lost", Misread(Misread("мир", 1) + "\xEF\xBF\xBD", 1),
     RunShape::Replaced, 1, Misread(Misread("мир", 1) + "\xEF\xBF\xBD", 1)},
};

TEST(Misreading, ReplacementForTheEmptyByte) {
    for (const EmptyByteRow& row : EmptyByteRows) {
        SCOPED_TRACE(row.Name);
        const codepage::RunReading reading = ReadRun(row.Bytes);
        EXPECT_EQ(reading.Shape, row.Shape);
        EXPECT_EQ(reading.Misreadings, row.Misreadings);
        // The shape and depth alone would not show that each U+FFFD was turned back into the right
        // byte; the recovered text does.
        EXPECT_EQ(codepage::MeantText(reading, row.Bytes), row.Text);
    }
}

// Runs of one script together: lone letters misread once convince where every run reads so.
TEST(Misreading, RunsOfAScriptTogether) {
    struct TallyRow {
        const char* Name;
        std::vector<std::string> Runs;
        // In the same order as Runs, one entry for each. A run that stays in doubt is expected
        // back unchanged.
        std::vector<std::string> Meant;  // each run as the script's runs together read it
    };
    // СЏ is D1 8F, я misread, and Р° is D0 B0, а misread. Together they convince, but a run that
    // contradicts them holds both back: Привет is already sound UTF-8, and € is the lone byte 88,
    // which is no UTF-8. Г© blocks nothing and is itself left alone.
    const TallyRow rows[] = {
        {"two lone letters", {"СЏ", "Р°"}, {"я", "а"}},
        {"one lone letter", {"СЏ"}, {"СЏ"}},
        {"beside a run misread convincingly", {"СЏ", Misread("мир", 1)}, {"я", "мир"}},
        {"beside UTF-8 as it stands", {"СЏ", "Р°", "Привет"}, {"СЏ", "Р°", "Привет"}},
        {"beside a run that does not undo", {"СЏ", "Р°", "€"}, {"СЏ", "Р°", "€"}},
        {"a misread Latin letter stays as it reads", {"СЏ", "Р°", "Г©"}, {"я", "а", "Г©"}},
        {"a lost one", {"СЏ", "Р°", "\xEF\xBF\xBD"}, {"СЏ", "Р°", "\xEF\xBF\xBD"}},
    };
    for (const TallyRow& row : rows) {
        SCOPED_TRACE(row.Name);
        codepage::MisreadTally tally;
        // All the runs must be added before the first is read, since a later one can change the
        // verdict on an earlier one: Привет, third in its row, keeps СЏ from becoming я.
        for (const std::string& run : row.Runs) tally.Add(run, ReadRun(run));
        std::vector<std::string> meant;
        for (const std::string& run : row.Runs) meant.emplace_back(codepage::MeantText(tally.Read(run, ReadRun(run)), run));
        EXPECT_EQ(meant, row.Meant);
    }
}

TEST(Misreading, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const codepage::RunReading reading = ReadRun(row.Bytes);
        EXPECT_EQ(reading.Shape, row.Shape);
        EXPECT_EQ(reading.Misreadings, row.Misreadings);
        EXPECT_EQ(codepage::MeantText(reading, row.Bytes), row.Text);
        // A misread run still counts as stored in UTF-8, because its bytes are valid UTF-8 for the
        // wrong characters. So does the Ambiguous pair DF AB, though it could be windows-1251 as
        // well.
        EXPECT_EQ(reading.StoredIn, row.Shape == RunShape::Cp1251 ? Encoding::Cp1251 : Encoding::Utf8);
    }
}

// Every Cyrillic letter of windows-1251 beside a lowercase word, as a user
// types it: alone in windows-1251, in UTF-8, and misread one to three times.
TEST(Misreading, EveryLetterEveryDepth) {
    // An int, since an unsigned char would wrap from FF to 00 and the loop would never end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // The byte is converted before the literal is appended, as the literal is already UTF-8.
        // The word gives the letter company: a letter misread alone would be Ambiguous.
        const std::string word = codepage::Cp1251ToUtf8(std::string(1, static_cast<char>(byte))) + "дом";
        if (!codepage::HoldsCyrillicLetter(word)) continue;
        SCOPED_TRACE(byte);
        // In windows-1251 дом is E4 EE EC, three lead bytes with no continuation between them, so
        // whatever byte comes first the run cannot pass for UTF-8.
        EXPECT_EQ(ReadRun(codepage::Utf8ToCp1251(word)).Shape, RunShape::Cp1251);
        EXPECT_EQ(ReadRun(word).Shape, RunShape::Utf8);
        for (int times = 1; times <= 3; ++times) {
            // Misread afresh from the word at each depth, so the expected count is exactly the
            // number of passes.
            const codepage::RunReading reading = ReadRun(Misread(word, times));
            EXPECT_EQ(reading.Shape, RunShape::Misread);
            EXPECT_EQ(reading.Misreadings, times);
            // Undoing has to stop at the word: one step too few or too many would give a different
            // text.
            EXPECT_EQ(codepage::MeantText(reading, Misread(word, times)), word);
        }
    }
}

}  // namespace
