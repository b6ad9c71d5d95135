// The one list of findings: each kind with its code, severity, range, words and fix, in either
// encoding of the script and for either encoding of its strings; and the list the same however it is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/Utf8Walk.h"
#include "luasource/ScriptFindings.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/support/Files.h"

namespace {

using codepage::Encoding;
using luasource::Finding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

// Checks the list of findings for a script by turning each finding into one line of text and
// comparing lines. Table rows go through CheckScript, first as UTF-8 and then, where they can,
// converted to windows-1251, against the same expected lines. Each offered fix is then put into a
// copy of its script, which is checked again. Last, the rows, the hand-written scripts and the
// fuzzing seeds are read by both CheckScript and ReadScript, whose lists must agree and keep their
// ranges in order and inside the script.
std::string Shown(const luasource::SourcePlace& place) {
    return std::to_string(place.Line) + ":" + std::to_string(place.Column);
}

// "code severity LINE:COL-LINE:COL message", then " => LINE:COL-LINE:COL text" for a fix.
std::string Shown(const Finding& finding) {
    // Whatever is not an Error is shown as a warning, so a further severity would need a word of
    // its own here to be told apart.
    std::string shown = std::string(luasource::CodeOf(finding.Kind)) +
                        (finding.Level == luasource::Severity::Error ? " error " : " warning ") + Shown(finding.Where) +
                        "-" + Shown(finding.End) + " " + finding.Message;
    // A finding without a fix ends at its message, so a row also pins that no fix is offered. The
    // text goes in raw: the fix for a long string starts with a real line break, and the expected
    // line holds it too.
    if (finding.Fix) shown += " => " + Shown(finding.Fix->Begin) + "-" + Shown(finding.Fix->End) + " " + finding.Fix->Text;
    return shown;
}

// From and To are the same, so the script's own encoding asks for no conversion and only Strings
// decides which characters lack a form.
ScriptOptions Options(Encoding script, Encoding strings) {
    return {.Encodings = {.From = script, .To = script, .Strings = strings}, .Mode = ScriptMode::Check};
}

// Keeps the order and any repeats of the list, so a comparison with a row catches a finding that
// is missing, extra or out of place.
std::vector<std::string> Checked(std::string_view script, const ScriptOptions& options) {
    std::vector<std::string> shown;
    for (const Finding& finding : luasource::CheckScript(script, options)) shown.push_back(Shown(finding));
    return shown;
}

struct Row {
    const char* Name;
    std::string Script;  // in UTF-8; written in windows-1251 too unless Utf8Only
    Encoding Strings;
    // The whole list, in order. The end of a range is the place just past it: 'Да' opens at column
    // 5 and its closing quote is at 8, so the range is 1:5-1:9.
    std::vector<std::string> Findings;
    // Set where the script cannot be put into windows-1251, as with 😀, or where its raw bytes are
    // themselves the case. It stands last with a default so that other rows can leave it out.
    bool Utf8Only = false;
};

// Columns count characters in UTF-8 and bytes in windows-1251, the same for
// these scripts; messages are UTF-8 in both, and the fixes are ASCII.
const Row Rows[] = {
    {"a literal to escape: the whole literal, named by its first changed character", "x = \"ab Привет\"", Encoding::Cp1251,
     {"needs-escape warning 1:5-1:16 'П' (U+041F) in a string literal would be escaped"
      " => 1:5-1:16 \"ab \\207\\240\\232\\226\\229\\242\""}},
    {"the same for UTF-8 strings", "x = 'Да'", Encoding::Utf8,
     {"needs-escape warning 1:5-1:9 'Д' (U+0414) in a string literal would be escaped => 1:5-1:9 '\\208\\148\\208\\176'"}},
    {"a long bracket across lines becomes a quoted string", "x = [==[\nab\nЯ]==]", Encoding::Cp1251,
     {"needs-escape warning 1:5-3:6 'Я' (U+042F) in a string literal would be escaped => 1:5-3:6 \n\"ab\\\n\\223\""}},
    {"a control byte in a literal", "x = 'a\x01'", Encoding::Utf8,
     {"needs-escape warning 1:5-1:9 U+0001 in a string literal would be escaped => 1:5-1:9 'a\\001'"}},
    {"Cyrillic in code, once for a run", "йц = 1 -- й", Encoding::Cp1251,
     {"code-non-ascii warning 1:1-1:2 non-ASCII character 'й' (U+0439) outside strings and comments"}},
    {"UTF-8 read as windows-1251: the literal read as UTF-8 and escaped", "x = \"РџСЂРёРІРµС‚\" -- ok", Encoding::Cp1251,
     {"wrong-encoding warning 1:5-1:19 UTF-8 read as windows-1251: U+0420 U+045F are the UTF-8 bytes of U+041F"
      " => 1:5-1:19 \"\\207\\240\\232\\226\\229\\242\""}},
    {"the same for UTF-8 strings", "x = 'РџР°СЂ'", Encoding::Utf8,
     {"wrong-encoding warning 1:5-1:13 UTF-8 read as windows-1251: U+0420 U+045F are the UTF-8 bytes of U+041F"
      " => 1:5-1:13 '\\208\\159\\208\\176\\209\\128'"}},
    {"a lone pair that reads so may have been typed so", "x = 'Рџ'", Encoding::Utf8,
     {"needs-escape warning 1:5-1:9 'Р' (U+0420) in a string literal would be escaped => 1:5-1:9 '\\208\\160\\209\\159'"}},
    {"windows-1251 letters that are no UTF-8 are plain Russian", "x = 'Рыба'", Encoding::Cp1251,
     {"needs-escape warning 1:5-1:11 'Р' (U+0420) in a string literal would be escaped => 1:5-1:11 '\\208\\251\\225\\224'"}},
    {"an unfinished string, and the next line read", "x = 'ab\ny = 'Я'", Encoding::Cp1251,
     {"syntax error 1:5-1:8 unfinished string",
      "needs-escape warning 2:5-2:8 'Я' (U+042F) in a string literal would be escaped => 2:5-2:8 '\\223'"}},
    {"a fault in a literal is its only finding", "x = 'Я\\300' .. 'б\\я'", Encoding::Cp1251,
     {"syntax error 1:7-1:11 decimal escape too large",
      "syntax error 1:18-1:20 invalid escape sequence: '\\' before 'я' (U+044F)"}},
    {"an unfinished long comment", "x = 1 --[[ Я", Encoding::Utf8, {"syntax error 1:7-1:13 unfinished long comment"}},
    // What only a UTF-8 script can hold.
    {"a character with no form: one finding, said once", "x = 'Да😀' .. '中'", Encoding::Cp1251,
     {"no-form error 1:8-1:9 '😀' (U+1F600) has no windows-1251 form",
      "no-form error 1:15-1:16 '中' (U+4E2D) has no windows-1251 form"}, true},
    {"which UTF-8 strings escape", "x = '😀'", Encoding::Utf8,
     {"needs-escape warning 1:5-1:8 '😀' (U+1F600) in a string literal would be escaped => 1:5-1:8 '\\240\\159\\152\\128'"},
     true},
    {"U+FFFD in a literal, in code and in a comment: said as what it is", "x = 'Я\uFFFD'\n\uFFFD = 1 -- \uFFFD",
     Encoding::Cp1251,
     {"wrong-encoding error 1:7-1:8 U+FFFD: the editor could not read the file in the encoding it chose; reopen it in its own (windows-1251?)",
      "wrong-encoding error 2:1-2:2 U+FFFD: the editor could not read the file in the encoding it chose; reopen it in its own (windows-1251?)",
      "wrong-encoding error 2:10-2:11 U+FFFD: the editor could not read the file in the encoding it chose; reopen it in its own (windows-1251?)"},
     true},
    {"a comment that reads both ways, where UTF-8 comments and a windows-1251 one harm the script",
     "-- Один\n-- Два\n-- \xD2\xF0\n-- СЏ\ns = 'Р»'", Encoding::Cp1251,
     {"wrong-encoding error 3:4-3:6 invalid UTF-8 sequence D2 F0",
      "ambiguous-encoding warning 4:4-4:6 text that reads as UTF-8 both as it stands and undone from windows-1251: \"СЏ\"; left as written",
      "needs-escape warning 5:5-5:9 'Р' (U+0420) in a string literal would be escaped => 5:5-5:9 '\\208\\187'"},
     true},
    {"bytes that are no UTF-8", "x = 1 -- \xC3(", Encoding::Cp1251,
     {"wrong-encoding error 1:10-1:12 invalid UTF-8 sequence C3 28"}, true},
    {"a byte-order mark", "\xEF\xBB\xBFx = 1", Encoding::Cp1251,
     {"byte-order-mark warning 1:1-1:2 byte-order mark (Lua 5.1 cannot load a script that starts with one)"}, true},
};

TEST(ScriptFindings, EachKindInEitherEncoding) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Checked(row.Script, Options(Encoding::Utf8, row.Strings)), row.Findings) << "UTF-8 script";
        if (row.Utf8Only) continue;
        // The strings' encoding stays the row's own while the script's changes, so the expected
        // escapes must not depend on how the script is stored.
        EXPECT_EQ(Checked(codepage::Utf8ToCp1251(row.Script), Options(Encoding::Cp1251, row.Strings)), row.Findings)
            << "windows-1251 script";
    }
}

// A fix put in place of its bytes leaves nothing of its kind behind.
TEST(ScriptFindings, FixesPutRight) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const ScriptOptions options = Options(Encoding::Utf8, row.Strings);
        for (const Finding& finding : luasource::CheckScript(row.Script, options)) {
            if (!finding.Fix) continue;
            // A fresh copy for each fix, because offsets refer to the script as it was checked;
            // after one replacement the later ones would point at the wrong bytes.
            std::string fixed = row.Script;
            // Offsets count bytes, unlike columns. In x = 'Да' the fix covers bytes 4 to 10, six
            // bytes for four columns, and puts 18 in their place.
            fixed.replace(finding.Fix->Begin.Offset, finding.Fix->End.Offset - finding.Fix->Begin.Offset, finding.Fix->Text);
            // Only findings that start inside the new text count, here from byte 4 up to 22. The
            // rest of the script may keep its own, such as an unfinished string on another line.
            for (const Finding& left : luasource::CheckScript(fixed, options))
                EXPECT_FALSE(left.Where.Offset >= finding.Fix->Begin.Offset &&
                             left.Where.Offset < finding.Fix->Begin.Offset + finding.Fix->Text.size())
                    << Shown(left);
        }
    }
}

bool ValidUtf8(std::string_view text) {
    bool valid = true;
    // Empty text passes, as the walk then has no step to judge.
    codepage::ForEachUtf8(text, codepage::InvalidUtf8::EachByte, [&](codepage::Utf8Step step, std::string_view) {
        // Combined with the earlier result, since storing step.Valid alone would let a good last
        // character hide a bad one before it.
        valid = valid && step.Valid;
    });
    return valid;
}

std::vector<std::string> Scripts() {
    std::vector<std::string> scripts;
    for (const Row& row : Rows) scripts.push_back(row.Script);
    for (const Script& script : HandWritten) scripts.push_back(script.Text);
    // The macro has to come from the build as a path; if the folder is missing, the iterator below
    // throws and the test fails instead of running without seeds.
    const std::filesystem::path seeds = std::filesystem::path(VORNELIK_FUZZ_CORPUS) / "lua_source";
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string seed = ReadFile(entry.path());
        // The first byte of a seed is not part of the script and is dropped. An empty seed is
        // passed over because substr(1) would throw on it, while a seed of one byte gives an empty
        // script, which is a case worth having.
        if (!seed.empty()) scripts.push_back(seed.substr(1));
    }
    return scripts;
}

// The editor reads a script with its decoding, a check without: the list is
// the same. Every message is UTF-8, and every range lies in the script, in order.
TEST(ScriptFindings, OneListHoweverRead) {
    for (const std::string& script : Scripts()) {
        SCOPED_TRACE(script);
        // The same bytes are read under both encodings with no conversion, so many scripts are
        // deliberately read in the wrong one; the two lists must agree even then.
        for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
            for (Encoding strings : {Encoding::Cp1251, Encoding::Utf8}) {
                const ScriptOptions options = Options(from, strings);
                const std::vector<Finding> checked = luasource::CheckScript(script, options);
                const std::vector<Finding> viewed = luasource::ReadScript(script, options).List;
                // Must stop the test and not merely note the failure, because the loop below uses
                // one index for both lists.
                ASSERT_EQ(checked.size(), viewed.size());
                std::size_t last = 0;
                for (std::size_t i = 0; i < checked.size(); ++i) {
                    // Compares code, severity, range, message and fix as text. Byte offsets are
                    // not in that text, which is why they are checked separately below.
                    EXPECT_EQ(Shown(checked[i]), Shown(viewed[i]));
                    EXPECT_TRUE(ValidUtf8(checked[i].Message)) << checked[i].Message;
                    // Two findings may start at the same byte, but none may start before the one
                    // listed ahead of it.
                    EXPECT_LE(last, checked[i].Where.Offset);
                    // Length counts bytes, so End must agree with it even where a character takes
                    // several bytes but a single column.
                    EXPECT_EQ(checked[i].End.Offset, checked[i].Where.Offset + checked[i].Length);
                    EXPECT_LE(checked[i].End.Offset, script.size());
                    last = checked[i].Where.Offset;
                }
            }
    }
}

}  // namespace
