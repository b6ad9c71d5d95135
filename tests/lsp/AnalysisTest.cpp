// Each diagnostic, hover, inlay hint and code action of a script, as tables over plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/CodeActions.h"
#include "lsp/Hover.h"
#include "lsp/InlayHints.h"
#include "lsp/ScriptAnalysis.h"

namespace {

using codepage::Encoding;
using lsp::Severity;

const lsp::Settings Cp1251{};
const lsp::Settings Utf8Strings{Encoding::Utf8, false};
const lsp::Settings Lua51{Encoding::Cp1251, false, luasource::LuaVersion::Lua51};
const lsp::Settings LuaJit{Encoding::Cp1251, false, luasource::LuaVersion::LuaJit};

// "code error|warning: the text it covers"
std::vector<std::string> Diagnostics(const std::string& text, const lsp::Settings& settings) {
    std::vector<std::string> shown;
    // The loop binds to a data member of the temporary analysis, which keeps the whole analysis
    // alive until the loop ends. The findings are shown in the order the analysis gives them, with
    // no sorting, so the expected lists pin that order too. Begin and End are byte offsets into
    // the UTF-8 text, which is why substr can cut with them.
    for (const lsp::Diagnostic& d : lsp::AnalyseScript(text, settings).Diagnostics)
        shown.push_back(std::string(d.Code) + (d.Level == Severity::Error ? " error: " : " warning: ") + text.substr(d.Begin, d.End - d.Begin));
    return shown;
}

// Each row carries its own settings because the same script can give different findings:
// "\xCF\xF0" .. "\q" yields two unknown-escape warnings under Lua51, but a single syntax error on
// \q under Cp1251. An empty expected list asserts that nothing at all is reported.
struct DiagnosticRow {
    const char* name;
    std::string text;
    lsp::Settings settings;
    std::vector<std::string> expected;
};

// A literal with an error gets no needs-escape warning as well: "Да😀" reports the emoji alone, and
// "Да\300" only the escape, since 300 does not fit in a byte. The check is per literal, so "Я" in
// the same script as a faulty literal is still reported. The table copies the settings constants,
// so they have to stay defined above it.
const DiagnosticRow DiagnosticRows[] = {
    {"a literal to escape: all of it, its quotes included", "x = \"ab Привет\"", Cp1251, {"needs-escape warning: \"ab Привет\""}},
    {"a long bracket, its brackets included", "x = [==[\nДа]==]", Cp1251, {"needs-escape warning: [==[\nДа]==]"}},
    {"escaped already", "x = '\\207\\240' .. [[abc]]", Cp1251, {}},
    {"Russian in comments", "-- Привет\n--[[ Да ]]", Cp1251, {}},
    {"an emoji has no windows-1251 form", "x = \"Да😀\"", Cp1251, {"no-form error: 😀"}},
    {"each character with no form", "x = \"ё😀中\" .. \"Я\" -- 😀", Cp1251,
     {"no-form error: 😀", "no-form error: 中", "needs-escape warning: \"Я\""}},
    {"an emoji has a UTF-8 form", "x = \"😀\"", Utf8Strings, {"needs-escape warning: \"😀\""}},
    {"U+FFFD in a literal, windows-1251", "x = \"a\uFFFDb\"", Cp1251, {"wrong-encoding error: \uFFFD"}},
    {"U+FFFD in a literal, UTF-8", "x = \"\uFFFD\"", Utf8Strings, {"wrong-encoding error: \uFFFD"}},
    {"U+FFFD in a comment and in code", "-- \uFFFD\nx = \uFFFD", Cp1251,
     {"wrong-encoding error: \uFFFD", "wrong-encoding error: \uFFFD"}},
    {"UTF-8 read as windows-1251", "x = \"РџСЂРёРІРµС‚\"", Cp1251, {"wrong-encoding warning: \"РџСЂРёРІРµС‚\""}},
    {"the same with UTF-8 strings", "x = 'РџСЂРёРІРµС‚'", Utf8Strings, {"wrong-encoding warning: 'РџСЂРёРІРµС‚'"}},
    {"Cyrillic in code", "й = 1", Cp1251, {"code-non-ascii warning: й"}},
    {"an unfinished string, then the next line", "x = \"abc\ny = \"Да\"", Cp1251,
     {"syntax error: \"abc", "needs-escape warning: \"Да\""}},
    {"an escape over 255", "x = \"Да\\300\"", Cp1251, {"syntax error: \\300"}},
    {"an unfinished long bracket", "x = [[Да\n", Cp1251, {"syntax error: [[Да\n"}},
    // The host's Lua: 5.1 reads \x as text and \q as q, the later ones refuse \q.
    {"hex read as text by 5.1", "x = \"\\xCF\\xF0\" .. \"\\q\"", Lua51,
     {"unknown-escape warning: \\xCF", "unknown-escape warning: \\xF0"}},
    {"hex and an unknown escape in 5.4", "x = \"\\xCF\\xF0\" .. \"\\q\"", Cp1251, {"syntax error: \\q"}},
    {"a surrogate in LuaJIT", "x = \"\\u{D800}\" .. \"\\u{10FFFF}\"", LuaJit, {"syntax error: \\u{D800}"}},
    {"past U+10FFFF in 5.4", "x = \"\\u{D800}\" .. \"\\u{7FFFFFFF}\"", Cp1251, {}},
};

TEST(Diagnostics, Rows) {
    for (const DiagnosticRow& row : DiagnosticRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Diagnostics(row.text, row.settings), row.expected);
    }
}

// "value" and, after " | ", what the filter writes; "-" for no hover.
std::string HoverShown(const std::string& text, const std::string& at, const lsp::Settings& settings) {
    const lsp::ScriptAnalysis analysis = lsp::AnalyseScript(text, settings);
    // The hover is asked for at the first occurrence of the marker, so a marker has to be long
    // enough to be unique up to there. A lone quote would find the opening one, which is why the
    // closing quote is marked as "' ..".
    const auto hover = lsp::HoverAt(analysis, text, text.find(at));
    if (!hover) return "-";
    // A value with no Escaped part is shown without the bar, so a row without " | " also asserts
    // that the hover offers no escaped form, as for literals already written in escapes.
    return hover->Value + (hover->Escaped.empty() ? "" : " | " + hover->Escaped);
}

TEST(Hover, Rows) {
    struct Row {
        const char* name;
        std::string text;
        std::string at;  // the hover is at its first byte
        lsp::Settings settings;
        std::string expected;
    };
    // In x = '\207\240' .. y the closing quote is byte 13 and still gives a hover, while byte 14,
    // just past the literal, gives none. Bytes that form no character come back as three-digit
    // escapes: with UTF-8 strings, \208\208\159 has a lead byte followed by another lead, so the
    // first is shown as \208 and the remaining pair decodes to П.
    const Row rows[] = {
        {"raw Russian: its value and its escapes", "x = \"Привет\"", "ив", Cp1251, "Привет | \"\\207\\240\\232\\226\\229\\242\""},
        {"escapes decoded", "x = '\\207\\240' .. y", "\\240", Cp1251, "Пр"},
        {"on the closing quote", "x = '\\207\\240' .. y", "' ..", Cp1251, "Пр"},
        {"after the literal", "x = '\\207\\240' .. y", " ..", Cp1251, "-"},
        {"a byte with no character", "x = '\\152\\207'", "\\152", Cp1251, "\\152П"},
        {"control bytes as escapes, LF kept", "x = '\\0\\207\\n\\r'", "\\0", Cp1251, "\\000П\n\\013"},
        {"ASCII only", "x = 'abc\\065'", "abc", Cp1251, "-"},
        {"in code", "x = '\\207'", "x", Cp1251, "-"},
        {"UTF-8 strings", "x = '\\208\\159'", "\\208", Utf8Strings, "П"},
        {"broken UTF-8 as escapes", "x = '\\208\\208\\159'", "\\208", Utf8Strings, "\\208П"},
        {"windows-1251 bytes read as UTF-8 strings", "x = '\\207'", "\\207", Utf8Strings, "\\207"},
        {"a literal with an error", "x = 'Да😀'", "Да", Cp1251, "-"},
        {"hex escapes in 5.4", "x = '\\xCF\\xF0'", "\\xF0", Cp1251, "Пр"},
        {"hex escapes are text in 5.1", "x = '\\xCF\\207'", "\\xCF", Lua51, "xCFП"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HoverShown(row.text, row.at, row.settings), row.expected);
    }
}

// The value contains a run of three backticks, so a fence of three could be closed by it; the
// expected fence has four. Inside the fence the asterisk, underscore and backslash need no
// escaping, which is why they appear unchanged.
TEST(Hover, MarkdownKeepsTheValueAsItIs) {
    lsp::HoverText hover{0, 0, "a*b_c\\ ``` d", ""};
    EXPECT_EQ(lsp::HoverMarkdown(hover), "````text\na*b_c\\ ``` d\n````");
    // Setting Escaped adds the second block to the same hover; while it was empty, the Markdown
    // ended at the first fence. The plain form carries the same two parts without any fences.
    hover.Escaped = "\"\\207\"";
    EXPECT_EQ(lsp::HoverMarkdown(hover), "````text\na*b_c\\ ``` d\n````\n\nvornelik-encode --lua writes:\n\n```lua\n\"\\207\"\n```");
    EXPECT_EQ(lsp::HoverPlainText(hover), "a*b_c\\ ``` d\n\nvornelik-encode --lua writes:\n\"\\207\"");
}

// Callers that pass no range expect every hint of the script, so a default ByteRange has to stand
// for the whole text. Each hint is shown as its byte offset and label, always with windows-1251
// strings.
std::vector<std::string> Hints(const std::string& text, lsp::ByteRange range = {}) {
    const lsp::ScriptAnalysis analysis = lsp::AnalyseScript(text, Cp1251);
    std::vector<std::string> shown;
    for (const lsp::InlayHint& hint : lsp::InlayHints(analysis, text, range))
        shown.push_back(std::to_string(hint.At) + ":" + hint.Label);
    return shown;
}

TEST(InlayHints, Rows) {
    std::string forty;
    std::string fortyEscaped;
    // One pass more than the label may hold: the script gets 41 escapes of Я (\223), while the
    // expected label gets 40 letters, so the cut and its ellipsis are tested right at the limit.
    for (int i = 0; i < 41; ++i) {
        forty += i < 40 ? "Я" : "";
        fortyEscaped += "\\223";
    }
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    // A hint sits just past the closing quote. In the cut row that is 4 bytes of "x = ", 2 quotes
    // and 41 escapes of 4 bytes, which makes 170. A line feed appears in the label as \010, unlike
    // in a hover, where it stays a real line break, because a hint has to fit on one line.
    const Row rows[] = {
        {"escapes: the value after the literal", "x = '\\207\\240' y = 1", {"14:Пр"}},
        {"raw Russian: no hint", "x = 'Привет'", {}},
        {"ASCII escapes: no hint", "x = '\\065\\066'", {}},
        {"line breaks kept on one line", "x = '\\207\\n'", {"12:П\\010"}},
        {"cut after 40 characters", "x = '" + fortyEscaped + "'", {std::to_string(4 + 2 + 41 * 4) + ":" + forty + "…"}},
        {"two literals", "a('\\207', \"\\240\")", {"8:П", "16:р"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Hints(row.text), row.expected);
    }
    // The first literal ends at byte 8, before the range, so its hint is dropped; the second ends
    // at 18 and is kept. The range's end, 20, lies past the 19 bytes of the script and must be
    // accepted.
    EXPECT_EQ(Hints("a('\\207') b('\\240')", {10, 20}), (std::vector<std::string>{"18:р"}));
}

// "kind: title [preferred]: old -> new; ..." for each action.
std::vector<std::string> Actions(const std::string& text, const std::string& at, bool withDiagnostics, std::vector<std::string> only = {}) {
    const lsp::ScriptAnalysis analysis = lsp::AnalyseScript(text, Cp1251);
    lsp::ActionRequest request;
    const std::size_t offset = text.find(at);
    // An empty range stands for a bare cursor at the first byte of the marker.
    request.Range = {offset, offset};
    request.Only = std::move(only);
    if (withDiagnostics) {
        // The context is built from the analysis itself, so its codes and ranges match real
        // findings. Only those touching the cursor are passed, both ends included. In 'Да😀' the
        // cursor is at byte 5 and the emoji's error starts at byte 9, so the context stays empty
        // even though the row asks for diagnostics, and the keep action comes as a rewrite.
        for (const lsp::Diagnostic& d : analysis.Diagnostics)
            if (d.Begin <= offset && offset <= d.End) request.Context.push_back({std::string(d.Code), d.Begin, d.End});
    }
    std::vector<std::string> shown;
    for (const lsp::CodeAction& action : lsp::CodeActions(analysis, text, request)) {
        std::string line = std::string(action.Kind) + ": " + action.Title + (action.Preferred ? " [preferred]" : "") + ":";
        // Old text is cut from the unchanged script, since the offsets of all edits refer to it.
        // An insertion has an empty old part, which leaves two spaces before its arrow in the
        // expected strings.
        for (const lsp::TextEdit& edit : action.Edits) line += " " + text.substr(edit.Begin, edit.End - edit.Begin) + " -> " + edit.NewText + ";";
        shown.push_back(line);
    }
    return shown;
}

TEST(CodeActions, Rows) {
    struct Row {
        const char* name;
        std::string text;
        std::string at;
        bool withDiagnostics;
        std::vector<std::string> only;
        std::vector<std::string> expected;
    };
    // The action is offered even when there is nothing to decode; it then has no edits, so the
    // line stops at the colon.
    const std::string decodeAllNothing = "source.vornelik.decodeAll: Decode every string in the file:";
    // " -- vornelik: keep" inserted: the edit replaces nothing.
    const std::string keepFix = "quickfix.vornelik.keep: Keep this string as written:  ->  -- vornelik: keep;";
    // The same edit as keepFix under another kind: it is expected where the context holds no
    // diagnostic for the literal.
    const std::string keepRewrite = "refactor.rewrite.vornelik.keep: Keep this string as written:  ->  -- vornelik: keep;";
    // An empty filter lets every kind through. Otherwise an entry matches its own kind and the
    // kinds below it, split at the dots: "source" admits source.fixAll.vornelik, but "source.fix"
    // admits nothing, although it is a prefix of the letters. Rows compare whole lists, so the
    // order counts as well: actions on the string come before those on the file. In the repair
    // row, escaping as it stands writes Рџ as \208\159, the very bytes that are П in UTF-8.
    const Row rows[] = {
        {"the quick fix of its diagnostic", "x = 'Да'", "Да", true, {},
         {"quickfix: Escape this string: 'Да' -> '\\196\\224';", keepFix,
          "source.fixAll.vornelik: Escape every string in the file: 'Да' -> '\\196\\224';", decodeAllNothing}},
        {"no diagnostic in the context: the rewrite instead", "x = 'Да'", "Да", false, {},
         {"refactor.rewrite.vornelik.escape: Escape this string: 'Да' -> '\\196\\224';", keepRewrite,
          "source.fixAll.vornelik: Escape every string in the file: 'Да' -> '\\196\\224';", decodeAllNothing}},
        {"UTF-8 read as windows-1251: the repair first", "x = 'РџСЂРёРІРµС‚'", "Рџ", true, {},
         {"quickfix: Read this string as UTF-8 [preferred]: 'РџСЂРёРІРµС‚' -> 'Привет';",
          "quickfix: Escape this string as it stands: 'РџСЂРёРІРµС‚' -> '\\208\\159\\209\\128\\208\\184\\208\\178\\208\\181\\209\\130';",
          keepFix,
          "source.fixAll.vornelik: Escape every string in the file: 'РџСЂРёРІРµС‚' -> '\\208\\159\\209\\128\\208\\184\\208\\178\\208\\181\\209\\130';",
          decodeAllNothing,
          "source.vornelik.repairEncoding: Repair the file's encoding (UTF-8 read as windows-1251): РџСЂРёРІРµС‚ -> Привет;"}},
        {"escapes decoded", "x = [[a]] .. '\\196\\224'", "\\196", false, {},
         {"refactor.rewrite.vornelik.decode: Decode the escapes of this string: '\\196\\224' -> 'Да';", keepRewrite,
          "source.fixAll.vornelik: Escape every string in the file:",
          "source.vornelik.decodeAll: Decode every string in the file: '\\196\\224' -> 'Да';"}},
        {"a literal with an error is left, the others fixed", "x = 'Да😀' y = \"Я\"", "Да", true, {},
         {keepRewrite, "source.fixAll.vornelik: Escape every string in the file: \"Я\" -> \"\\223\";", decodeAllNothing}},
        {"only source.fixAll", "x = 'Да'", "Да", true, {"source.fixAll"},
         {"source.fixAll.vornelik: Escape every string in the file: 'Да' -> '\\196\\224';"}},
        {"only the exact kind", "x = 'Да'", "Да", true, {"source.fixAll.vornelik"},
         {"source.fixAll.vornelik: Escape every string in the file: 'Да' -> '\\196\\224';"}},
        {"only source", "x = 'Да'", "Да", true, {"source"},
         {"source.fixAll.vornelik: Escape every string in the file: 'Да' -> '\\196\\224';", decodeAllNothing}},
        {"only refactor", "x = 'Да'", "Да", false, {"refactor"},
         {"refactor.rewrite.vornelik.escape: Escape this string: 'Да' -> '\\196\\224';", keepRewrite}},
        {"only quickfix", "x = 'Да'", "Да", true, {"quickfix"}, {"quickfix: Escape this string: 'Да' -> '\\196\\224';", keepFix}},
        // The keep comment goes at the end of the literal's last line, past the literals after it there.
        {"kept at the end of its last line", "x = [[\nДа]] .. 'a' --[[ c ]]\ny = 1", "Да", false, {"refactor.rewrite.vornelik.keep"},
         {"refactor.rewrite.vornelik.keep: Keep this string as written:  ->  -- vornelik: keep;"}},
        {"a line that ends in a comment takes none", "x = 'Да' -- note", "Да", true, {"quickfix", "refactor.rewrite.vornelik.keep"},
         {"quickfix: Escape this string: 'Да' -> '\\196\\224';"}},
        {"only the keep", "x = 'Да'", "Да", true, {"quickfix.vornelik.keep"}, {keepFix}},
        {"a kept literal needs nothing", "x = 'Да' -- vornelik: keep", "Да", false, {"refactor"}, {}},
        {"a kind that is no parent", "x = 'Да'", "Да", true, {"source.fix"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Actions(row.text, row.at, row.withDiagnostics, row.only), row.expected);
    }
}

}  // namespace
