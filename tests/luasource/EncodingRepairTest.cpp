// The repair of a script's encodings at the places that matter: which runs it judges and how, what
// it writes and leaves, and the findings with their places and fixes.
#include <gtest/gtest.h>

#include <optional>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "luasource/EncodingRepair.h"

namespace {

using codepage::Encoding;
using luasource::RepairEncoding;
using luasource::RepairScope;

// Turns a UTF-8 literal of this source into windows-1251 bytes, so that a row can set both
// encodings side by side: "Пока" becomes the four bytes CF EE EA E0, which are no valid UTF-8. The
// rows pass only text that windows-1251 can hold.
std::string W(std::string_view utf8) { return codepage::Utf8ToCp1251(utf8); }
// Each pass takes the UTF-8 bytes for windows-1251 characters and saves those as UTF-8 again. "«"
// is C2 AB, so one pass gives "В«", four bytes for two; the next pass misreads those four. With
// times at 0 the text comes back as it was.
std::string Misread(std::string_view utf8, int times) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) text = codepage::MisreadAsCp1251(text);
    return text;
}

struct Row {
    const char* Name;
    std::string Input;
    // Empty leaves the choice to the repair, which keeps to the encoding the script is mostly in;
    // a value overrides that majority.
    std::optional<Encoding> To;
    // Compared byte for byte, so it has to be in the encoding of the result: rows that end in
    // windows-1251 wrap it in W.
    std::string Expected;
    // In the order the repair reports them; an empty list demands silence. Columns are characters,
    // not bytes: in "x = 'Ещё' -- " the comment's text starts at column 14, though 16 bytes stand
    // before it.
    std::vector<std::string> Findings;  // "LINE:COLUMN code"
    // Last and with a default, so that only the plain text rows have to name it.
    RepairScope Scope = RepairScope::LuaScript;
};

// Both tests that walk the table share this one copy, built on the first call because its strings
// are converted at run time. Several rows turn on W("Я«"): its bytes DF AB are two letters' worth
// of windows-1251 and also one well-formed two-byte UTF-8 character, so only the text around it
// can tell which was meant.
const std::vector<Row>& Rows() {
    // The row with U+FFFD at the second level follows from "м": its bytes D0 BC misread as "Рј",
    // and "ј" is D1 98 in turn. Windows-1251 has no character at 0x98, so a decoder leaves U+FFFD
    // there, and the repair has to take it for that byte, not for lost text.
    static const std::vector<Row> rows = {
        {"a windows-1251 comment among UTF-8 lines", "x = 'Привет'\n-- " + W("Пока") + "\ny = 'Мир'\n", std::nullopt,
         "x = 'Привет'\n-- Пока\ny = 'Мир'\n", {"2:4 mixed-encoding"}},
        {"the majority is windows-1251", W("a = 'Один'\nb = 'Два'\n") + "c = 'Три'\n", std::nullopt,
         W("a = 'Один'\nb = 'Два'\nc = 'Три'\n"), {"3:6 mixed-encoding"}},
        {"asked for UTF-8 against the majority", W("a = 'Один'\nb = 'Два'\n") + "c = 'Три'\n", Encoding::Utf8,
         "a = 'Один'\nb = 'Два'\nc = 'Три'\n", {"1:6 mixed-encoding", "2:6 mixed-encoding"}},
        {"a literal and a comment misread once", "s = \"" + Misread("Привет", 1) + "\" -- " + Misread("Мир", 1) + "\n",
         std::nullopt, "s = \"Привет\" -- Мир\n", {"1:6 double-encoding", "1:23 double-encoding"}},
        {"misread three times", "s = '" + Misread("ёлка — №1", 3) + "'", std::nullopt, "s = 'ёлка — №1'",
         {"1:6 double-encoding"}},
        {"misread and then saved as windows-1251 is UTF-8 among windows-1251 lines",
         W("a = 'Один'\n") + "b = '" + Misread("Два", 1) + "'\n" + W("c = 'Три'\n"), std::nullopt,
         W("a = 'Один'\nb = 'Два'\nc = 'Три'\n"), {"2:6 double-encoding"}},
        {"code and escapes are left as written", Misread("Ключ", 1) + " = \"\\208\\159" + Misread("ривет", 1) + "\\n\"",
         std::nullopt, Misread("Ключ", 1) + " = \"\\208\\159ривет\\n\"", {"1:21 double-encoding"}},
        {"a long string's lines each on their own", "s = [[Привет\n" + W("мир") + "]]\nt = 'Ещё'\n", std::nullopt,
         "s = [[Привет\nмир]]\nt = 'Ещё'\n", {"2:1 mixed-encoding"}},
        {"U+FFFD is reported, never invented", "s = \"\xEF\xBF\xBD\xEF\xBF\xBD\" -- ok\n", std::nullopt,
         "s = \"\xEF\xBF\xBD\xEF\xBF\xBD\" -- ok\n", {"1:6 replaced-text"}},
        {"a run that reads both ways is left and reported in a mixed script",
         "a = 'Один'\nb = '" + W("Я«") + "'\n" + "c = '" + W("Три") + "'\nd = 'Два'\n", std::nullopt,
         "a = 'Один'\nb = '" + W("Я«") + "'\nc = 'Три'\nd = 'Два'\n", {"2:6 ambiguous-encoding", "3:6 mixed-encoding"}},
        {"a run that reads both ways is read as the rest of its line",
         "a = 'Один'\nb = '" + W("Я«") + "' -- " + W("тот") + "\ns = '" + Misread("«", 1) + "' .. '" + Misread("Два", 1) +
             "'\n",
         std::nullopt, "a = 'Один'\nb = 'Я«' -- тот\ns = '«' .. 'Два'\n",
         {"2:6 mixed-encoding", "2:12 mixed-encoding", "3:6 double-encoding", "3:14 double-encoding"}},
        {"a run that reads both ways in a clean script is its own business", "a = 'Один'\nb = '" + W("Я«") + "'\n",
         std::nullopt, "a = 'Один'\nb = '" + W("Я«") + "'\n", {}},
        {"no windows-1251 form: left in UTF-8 and said", W("a = 'Один'\nb = 'Два'\n") + "c = '😀'\n", std::nullopt,
         W("a = 'Один'\nb = 'Два'\n") + "c = '😀'\n", {"3:6 mixed-encoding"}},
        {"Latin-1 strings read as windows-1251 are clean", "assert(string.upper(\"a\xE7\xE3o\") == \"A\xC7\xC3O\")\n",
         std::nullopt, "assert(string.upper(\"a\xE7\xE3o\") == \"A\xC7\xC3O\")\n", {}},
        {"plain text: every line is a run", "Привет\n" + W("мир") + "\nЕщё строка\n", std::nullopt,
         "Привет\nмир\nЕщё строка\n", {"2:1 mixed-encoding"}, RepairScope::PlainText},
        {"plain text: a windows-1251 file asked for in UTF-8 is only transcoded", W("Привет\n"), Encoding::Utf8,
         "Привет\n", {}, RepairScope::PlainText},
        {"U+FFFD for the empty byte 0x98 at the second level",
         "s = 'Р\u00A0С\uFFFDР\u00A0С‘РЎР‚'\n",  // VS Code's "мир" misread twice
         std::nullopt, "s = 'мир'\n", {"1:6 double-encoding"}},
        {"a U+FFFD that continues nothing is lost text", "s = '" + Misread("мир", 1) + "\xEF\xBF\xBD'\n", std::nullopt,
         "s = '" + Misread("мир", 1) + "\xEF\xBF\xBD'\n", {"1:6 replaced-text"}},
        {"nothing beyond ASCII", "x = 'abc' -- d\n", std::nullopt, "x = 'abc' -- d\n", {}},
        {"misread text whose windows-1251 form is UTF-8 to a repair of the repair is left as written there",
         "s = '" + Misread("Р»", 1) + "'\nt = 'Р\u0098И»'\n", Encoding::Cp1251,
         "s = '" + Misread("Р»", 1) + "'\nt = 'Р\u0098И»'\n", {"1:6 double-encoding", "2:6 double-encoding"}},
        {"a run that reads both ways with no run to tell is left as written, whatever to asks", "c = 'kk5kВ»'",
         Encoding::Cp1251, "c = 'kk5kВ»'", {}},
        {"text with no windows-1251 form tells nothing of how its line reads", "s = 'В»' .. 'Ѳ'", Encoding::Cp1251,
         "s = 'В»' .. 'Ѳ'", {}},
        {"misread text with no windows-1251 form tells nothing of how its line reads",
         "a = '" + Misread("Ѱмир", 1) + "' .. '" + "Ю»" + "' .. '" + "В»" + "'", Encoding::Cp1251,
         "a = '" + Misread("Ѱмир", 1) + "' .. '" + "Ю»" + "' .. '" + "В»" + "'",
         {"1:6 double-encoding", "1:20 ambiguous-encoding", "1:28 ambiguous-encoding"}},
        {"lines end at escapes, code and each of LF, CR, CR LF and LF CR",
         "x = 1\r\ny = 2 -- a\n\rz = '\\\r\n" + W("мир") + "' -- Привет\rw = [[\n\rЕщё]]\n", std::nullopt,
         "x = 1\r\ny = 2 -- a\n\rz = '\\\r\nмир' -- Привет\rw = [[\n\rЕщё]]\n", {"4:1 mixed-encoding"}},
        {"plain text: CR LF and LF CR are one line break each", "a\r\nb\n\rПривет\n" + W("мир") + "\r\r\nЕщё",
         std::nullopt, "a\r\nb\n\rПривет\nмир\r\r\nЕщё", {"4:1 mixed-encoding"}, RepairScope::PlainText},
        {"a column counts characters in a UTF-8 script", "x = 'Ещё' -- " + W("мир") + "\nt = 'Привет'\n", std::nullopt,
         "x = 'Ещё' -- мир\nt = 'Привет'\n", {"1:14 mixed-encoding"}},
    };
    return rows;
}

// Applies the fixes from the last to the first, since their offsets count bytes of the unrepaired
// text. W("Я«") grows from 2 bytes to 4 in UTF-8; applied first, it would shift a later fix on the
// same line by two bytes. This relies on findings that ascend by offset and do not overlap.
std::string Applied(std::string text, const std::vector<luasource::Finding>& findings) {
    for (auto finding = findings.rbegin(); finding != findings.rend(); ++finding) {
        // Some findings only report, such as text lost to U+FFFD; their place stays as it is.
        if (!finding->Fix) continue;
        text.replace(finding->Fix->Begin.Offset, finding->Fix->End.Offset - finding->Fix->Begin.Offset,
                     finding->Fix->Text);
    }
    return text;
}

TEST(EncodingRepair, Rows) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.Name);
        const luasource::RepairedText repaired = RepairEncoding(row.Input, row.Scope, row.To);
        EXPECT_EQ(repaired.Text, row.Expected);
        std::vector<std::string> findings;
        for (const luasource::Finding& finding : repaired.Findings) {
            findings.push_back(std::to_string(finding.Where.Line) + ":" + std::to_string(finding.Where.Column) + " " +
                               std::string(luasource::CodeOf(finding.Kind)));
            EXPECT_EQ(finding.End.Offset, finding.Where.Offset + finding.Length);
        }
        // Comparing the whole list also catches a finding too many or one out of order.
        EXPECT_EQ(findings, row.Findings);
        // Where the script is written in the encoding it is mostly in, its findings' fixes are the repair.
        if (!row.To) {
            // Not held where an encoding was asked for: a windows-1251 "Привет" wanted in UTF-8
            // changes every letter with no finding at all, so there are no fixes to rebuild the
            // result from.
            EXPECT_EQ(Applied(row.Input, repaired.Findings), row.Expected);
        }
    }
}

// What a repair writes reads again as it was written, in whichever encoding
// it was asked for.
TEST(EncodingRepair, RepairedAgainChangesNothing) {
    // The row's own To is set aside here, and each input is repaired towards all three choices.
    // The hard case is a misread "Р»" asked for in windows-1251: repaired, it would be the bytes
    // D0 BB, which a second repair could read as UTF-8 "л". That is why its row expects the text
    // left as written.
    for (const Row& row : Rows()) {
        for (const std::optional<Encoding> to : {std::optional<Encoding>{}, std::optional(Encoding::Utf8),
                                                 std::optional(Encoding::Cp1251)}) {
            SCOPED_TRACE(std::string(row.Name) + (to ? to == Encoding::Utf8 ? ", to UTF-8" : ", to windows-1251" : ""));
            const luasource::RepairedText repaired = RepairEncoding(row.Input, row.Scope, to);
            // The second repair is given the encoding the first one reports, so it does not choose
            // by majority anew.
            EXPECT_EQ(RepairEncoding(repaired.Text, row.Scope, repaired.To).Text, repaired.Text);
        }
    }
}

TEST(EncodingRepair, MessagesAreUtf8AndSayBeforeAndAfter) {
    const luasource::RepairedText mixed =
        RepairEncoding(W("a = 'Один'\nb = 'Два'\n") + "c = 'Три'\n", RepairScope::LuaScript, std::nullopt);
    // ASSERT, not EXPECT: the lines below index the first finding, which must exist.
    ASSERT_EQ(mixed.Findings.size(), 1U);
    EXPECT_EQ(mixed.Findings[0].Message, "UTF-8 text in a script written in windows-1251: \"Три\"");
    // The message quotes the text in UTF-8, but the fix holds bytes for the script itself, here
    // windows-1251: D2 F0 E8.
    EXPECT_EQ(mixed.Findings[0].Fix->Text, W("Три"));
    const luasource::RepairedText twice =
        RepairEncoding("s = '" + Misread("Привет", 2) + "'", RepairScope::LuaScript, std::nullopt);
    // Two levels of misreading make one finding, with the count in its message, not one finding
    // for each level.
    ASSERT_EQ(twice.Findings.size(), 1U);
    EXPECT_EQ(twice.Findings[0].Message,
              "UTF-8 read as windows-1251 and saved 2 times: \"" + Misread("Привет", 2) + "\" is \"Привет\"");
    const luasource::RepairedText long_ =
        RepairEncoding("s = '" + Misread("Привет мир, как дела? Всё хорошо, спасибо.", 1) + "'",
                       RepairScope::LuaScript, std::nullopt);
    ASSERT_EQ(long_.Findings.size(), 1U);
    // Long text is cut with an ellipsis before the closing quote. Only the seam between the two
    // quotations is matched, so the test does not fix the length at which the cut falls.
    EXPECT_NE(long_.Findings[0].Message.find("\u2026\" is \"Привет"), std::string::npos) << long_.Findings[0].Message;
}

}  // namespace
