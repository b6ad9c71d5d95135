// The literal view: the same rewrite as the streaming rewriter on every script the Lua tests and the
// fuzz seeds hold, and its own places, values and findings, with the reading going on past faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "luasource/ScriptLiterals.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/LiteralsSupport.h"
#include "tests/luasource/RewriterRows.h"
#include "tests/luasource/RewriteSupport.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"

namespace {

using codepage::Encoding;
using luasource::FindingKind;
using luasource::ReadLiterals;
using luasource::ScriptLiterals;
using luasource::ScriptMode;
using luasource::ScriptOptions;

// Reads the view once and holds it against separate runs of the rewriter: its escaped text, its
// decoded text and its messages. The options are taken by value because the mode is changed for
// each run.
void ExpectAgreement(std::string_view script, ScriptOptions options) {
    const ScriptLiterals view = ReadLiterals(script, options);
    for (ScriptMode mode : {ScriptMode::Encode, ScriptMode::Decode}) {
        options.Mode = mode;
        const Rewritten streamed = Rewrite(script, options);
        // A run that failed stopped at its fault, so its output cannot be compared with a whole
        // script. The faults themselves are compared further down.
        if (!streamed.Failed) {
            EXPECT_EQ(PutInPlace(script, view, options, mode), streamed.Output)
                << (mode == ScriptMode::Encode ? "escaped" : "decoded");
        }
    }
    // For options where a check does not tell every fault, the lists of messages would differ by
    // design, so only the rewritten texts are compared.
    if (!CheckTellsEveryFault(options)) return;
    options.Mode = ScriptMode::Check;
    const Rewritten checked = Rewrite(script, options);
    std::vector<std::string> told = TellAsTheRewriter(view);
    if (!checked.Failed) {
        EXPECT_EQ(told, checked.Messages);
        return;
    }
    // The rewriter stops at its fault, which the view tells in its place
    // (an unfinished string where it starts) and reads on.
    const auto fault = std::find(told.begin(), told.end(), checked.Messages.back());
    // The fault is looked up as the last message of the failed run, so such a run must have at
    // least one. The assertion also guards the erase below, which must not be given the end of the
    // list.
    ASSERT_NE(fault, told.end()) << checked.Messages.back();
    // Taken out by itself because its position may differ: the rewriter tells an unfinished string
    // after the messages from inside it, the view before them.
    told.erase(fault);
    // Drops what the view found after the place where the rewriter stopped. If the rewriter gave
    // three messages and the view five, four are left after the erase and two after this line. The
    // minimum keeps resize from padding a list that is too short with empty strings.
    told.resize(std::min(told.size(), checked.Messages.size() - 1));
    EXPECT_EQ(told, std::vector<std::string>(checked.Messages.begin(), checked.Messages.end() - 1));
}

// Each Lua reads escapes its own way, and the two must agree on each.
void ExpectAgreementInEveryMode(std::string_view script) {
    using luasource::LuaVersion;
    // Two choices for each of the three encodings and five versions make 40 readings of every
    // script, each with up to three runs of the rewriter. Adding a value here multiplies the work
    // for all scripts.
    for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
        for (Encoding to : {Encoding::Utf8, Encoding::Cp1251})
            for (Encoding strings : {Encoding::Cp1251, Encoding::Utf8})
                for (LuaVersion version : {LuaVersion::Lua54, LuaVersion::Lua51, LuaVersion::Lua52, LuaVersion::Lua53, LuaVersion::LuaJit}) {
                    SCOPED_TRACE(std::string("from ") + (from == Encoding::Utf8 ? "UTF-8" : "windows-1251") + " to " +
                                 (to == Encoding::Utf8 ? "UTF-8" : "windows-1251") + ", strings " +
                                 (strings == Encoding::Utf8 ? "UTF-8" : "windows-1251") + ", Lua " +
                                 std::string(luasource::NameOf(version)));
                    // The mode given here is used only for reading the view; ExpectAgreement sets
                    // its own for each run of the rewriter.
                    ExpectAgreement(script, {.Encodings = {.From = from, .To = to, .Strings = strings},
                                             .Mode = ScriptMode::Encode,
                                             .Version = version});
                }
}

TEST(ScriptLiterals, AgreeWithTheRewriterOnItsRows) {
    // Only the name and the script of a row are used. Its own options and expected output belong
    // to the rewriter's test.
    for (const rows::Row& row : rows::Rows) {
        SCOPED_TRACE(row.Name);
        ExpectAgreementInEveryMode(row.Script);
    }
}

TEST(ScriptLiterals, AgreeWithTheRewriterOnTheProofScripts) {
    for (const Script& script : HandWritten) {
        SCOPED_TRACE(script.Name);
        ExpectAgreementInEveryMode(script.Text);
    }
    // The seed is fixed, so a failing script comes back under the same number on the next run.
    ScriptGenerator generator(20261215);
    // Stops at the first script that fails, since one disagreement can repeat in many of the
    // modes. A failure among the hand-written scripts above also counts, and then no random script
    // runs.
    for (int i = 0; i < 600 && !testing::Test::HasFailure(); ++i) {
        ScriptGenerator::Kind kind;
        kind.Modern = i % 2 == 0;
        kind.Cp1251Only = i % 5 != 0;
        const std::string script = generator.Script(kind);
        SCOPED_TRACE("script " + std::to_string(i) + ": " + script);
        ExpectAgreementInEveryMode(script);
    }
}

std::vector<std::string> Files(const std::filesystem::path& folder) {
    std::vector<std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) contents.push_back(ReadFile(entry.path()));
    return contents;
}

// The scripts of the fuzz seeds, without the bytes that choose how each target runs them.
TEST(ScriptLiterals, AgreeWithTheRewriterOnTheFuzzSeeds) {
    const std::filesystem::path corpus = VORNELIK_FUZZ_CORPUS;
    for (const std::string& seed : Files(corpus / "lua_source")) {
        // An empty seed has no leading byte to drop, and substr(1) would throw on it.
        if (seed.empty()) continue;
        SCOPED_TRACE(seed);
        ExpectAgreementInEveryMode(std::string_view(seed).substr(1));
    }
    for (const std::string& seed : Files(corpus / "split_reads")) {
        if (seed.size() < 2) continue;
        std::size_t at = 2;
        // Two bytes come first, and the second, modulo 16, tells how many more to skip: 18 gives
        // 2, so the script starts at byte 4. The cast matters because a negative char would turn
        // into a huge count. The bound stops a short seed at its end, which leaves an empty
        // script.
        for (std::size_t n = static_cast<unsigned char>(seed[1]) % 16; n > 0 && at < seed.size(); --n) ++at;
        SCOPED_TRACE(seed);
        ExpectAgreementInEveryMode(std::string_view(seed).substr(at));
    }
}

// "KIND LINE:COLUMN@OFFSET+LENGTH message", or for a literal
// "OPEN CLOSE BEGIN-END value [needs escape] [faulty]" with places as LINE:COLUMN@OFFSET.
std::string Shown(const luasource::SourcePlace& place) {
    return std::to_string(place.Line) + ":" + std::to_string(place.Column) + "@" + std::to_string(place.Offset);
}

// Open and Close are printed as they are, so an unfinished string, which has no closing quote,
// shows two spaces after its opening one. Value is in the encoding of the strings and need not be
// UTF-8.
std::string Shown(const luasource::Literal& literal) {
    return literal.Open + " " + literal.Close + " " + Shown(literal.Begin) + "-" + Shown(literal.End) + " " +
           literal.Value + (literal.NeedsEscape ? " needs escape" : "") + (literal.Faulty ? " faulty" : "");
}

std::string Shown(const luasource::Finding& finding) {
    // Indexed by the number of the kind, so the names must stand in the order of the enum, and a
    // kind numbered past the last name must not get here.
    static const char* const Kinds[] = {"NeedsEscape", "NonAsciiInCode", "ByteOrderMark",
                                        "NoForm",      "InvalidUtf8",    "Syntax"};
    return std::string(Kinds[static_cast<int>(finding.Kind)]) + (finding.BeyondStop ? " beyond" : "") + " " +
           Shown(finding.Where) + "+" + std::to_string(finding.Length) + " " + finding.Message;
}

struct ViewRow {
    const char* Name;
    ScriptOptions Options;
    std::string Script;
    std::vector<std::string> Literals;
    std::vector<std::string> Findings;
};

// What the editor server reads with: a UTF-8 document, its strings for either host.
constexpr ScriptOptions Server = rows::Encode;
constexpr ScriptOptions ServerUtf8 = rows::EncodeUtf8Strings;
// The script and its strings differ in encoding here, so the values show a conversion: the byte CF
// in the script becomes D0 9F in the value.
constexpr ScriptOptions StoredCp1251{
    .Encodings = {.From = Encoding::Cp1251, .To = Encoding::Cp1251, .Strings = Encoding::Utf8},
    .Mode = ScriptMode::Encode};

const ViewRow ViewRows[] = {
    {"places in characters, across lines", Server, "x = \"При\" .. [==[\r\nя\n]==]",
     {"\" \" 1:5@4-1:10@12 \xCF\xF0\xE8 needs escape", "[==[ ]==] 1:14@16-3:5@29 \xFF\n needs escape"},
     {"NeedsEscape 1:6@5+2 'П' (U+041F) in a string literal would be escaped",
      "NeedsEscape 2:1@22+2 'я' (U+044F) in a string literal would be escaped"}},
    {"places in bytes in windows-1251", StoredCp1251, "\xFF = '\xCF\\z\n  \xF0'",
     {"' ' 1:5@4-2:5@13 \xD0\x9F\xD1\x80 needs escape"},
     {"NonAsciiInCode 1:1@0+1 non-ASCII character 'я' (U+044F) outside strings and comments",
      "NeedsEscape 1:6@5+1 'П' (U+041F) in a string literal would be escaped"}},
    {"values of escapes", ServerUtf8, "x = '\\65\\x41\\u{44F}\\z \n b\\\r\nc\\'\\0' .. [[\n\ra\r\n]]",
     {"' ' 1:5@4-3:7@34 AA\xD1\x8F" "b\nc'" + std::string(1, '\0'), "[[ ]] 3:11@38-5:3@47 a\n"}, {}},
    {"an unfinished string ends at its line", Server, "a = \"ab\r\nb = 'я' .. \"\\",
     {"\"  1:5@4-1:8@7 ab faulty", "' ' 2:5@13-2:8@17 \xFF needs escape", "\"  2:12@21-2:14@23  faulty"},
     {"Syntax 1:5@4+3 unfinished string", "NeedsEscape 2:6@14+2 'я' (U+044F) in a string literal would be escaped",
      "Syntax 2:12@21+2 unfinished string"}},
    {"faults mark their literal and the reading goes on", Server,
     "\xEF\xBB\xBFф = '😀' .. \"\xC3(\" .. \"\\256я\"\n--[[ x",
     {"' ' 1:6@8-1:9@14  faulty", "\" \" 1:13@18-1:17@22 ( faulty", "\" \" 1:21@26-1:28@34 \xFF needs escape faulty"},
     {"ByteOrderMark 1:1@0+3 byte-order mark (Lua 5.1 cannot load a script that starts with one)",
      "NonAsciiInCode 1:2@3+2 non-ASCII character 'ф' (U+0444) outside strings and comments",
      "NeedsEscape 1:7@9+4 '😀' (U+1F600) in a string literal would be escaped",
      "NoForm 1:7@9+4 '😀' (U+1F600) has no windows-1251 form", "InvalidUtf8 1:14@19+2 invalid UTF-8 sequence C3 28",
      "Syntax 1:22@27+4 decimal escape too large",
      "NeedsEscape 1:26@31+2 'я' (U+044F) in a string literal would be escaped", "Syntax 2:1@35+6 unfinished long comment"}},
    // A kept line's literals are read each with its own escapes, though the line's end settles them together.
    {"values of the literals a keep comment keeps", ServerUtf8, "x = 'a\\65b' .. '\\66\\x43' -- vornelik: keep",
     {"' ' 1:5@4-1:12@11 aAb", "' ' 1:16@15-1:25@24 BC"}, {}},
    // The filter stops at a literal's first fault; an editor marks each character that cannot be written,
    // after a character with no form, invalid UTF-8, or an invalid escape (and inside that escape).
    {"every character with no form, after any fault", Server, "x = '😀a😃' .. [[\xAEё\n🙂]] .. '\\😀'",
     {"' ' 1:5@4-1:10@15 a faulty", "[[ ]] 1:14@19-2:4@31 \xB8\n faulty", "' ' 2:8@35-2:12@42  faulty"},
     {"NeedsEscape 1:6@5+4 '😀' (U+1F600) in a string literal would be escaped",
      "NoForm 1:6@5+4 '😀' (U+1F600) has no windows-1251 form",
      "NoForm beyond 1:8@10+4 '😃' (U+1F603) has no windows-1251 form", "InvalidUtf8 1:16@21+1 invalid UTF-8 sequence AE",
      "NoForm beyond 2:1@25+4 '🙂' (U+1F642) has no windows-1251 form",
      "Syntax 2:9@36+5 invalid escape sequence: '\\' before '😀' (U+1F600)",
      "NoForm beyond 2:10@37+4 '😀' (U+1F600) has no windows-1251 form"}},
};

TEST(ScriptLiterals, PlacesValuesAndFindings) {
    for (const ViewRow& row : ViewRows) {
        SCOPED_TRACE(row.Name);
        const ScriptLiterals view = ReadLiterals(row.Script, row.Options);
        std::vector<std::string> literals, findings;
        for (const luasource::Literal& literal : view.Literals) literals.push_back(Shown(literal));
        // These are the findings as the view holds them, before FindingsOf. One character may
        // therefore have two, as '😀' has both NeedsEscape and NoForm here, while the list from
        // CheckScript gives it only one.
        for (const luasource::Finding& finding : view.Findings) findings.push_back(Shown(finding));
        EXPECT_EQ(literals, row.Literals);
        EXPECT_EQ(findings, row.Findings);
    }
}

// A faulty literal is left as written by the rewrite that stops in it, and
// written as the filter writes it by the one that does not.
TEST(ScriptLiterals, FaultyLiteralsRewritten) {
    const ScriptLiterals view = ReadLiterals("x = '\\256я\\207' .. '😀\\207'", Server);
    // The lines below index both literals, so a wrong count has to end the test here.
    ASSERT_EQ(view.Literals.size(), 2u);
    // The escape \256 is past a byte and stays as written, yet the letter after it is still
    // escaped: 'я' is FF in windows-1251, which is 255.
    EXPECT_EQ(view.Literals[0].Escaped, "'\\256\\255\\207'");
    // The other direction also goes on past the fault: 207 is CF, the letter 'П' in windows-1251.
    EXPECT_EQ(view.Literals[0].Decoded, "'\\256яП'");
    EXPECT_EQ(view.Literals[1].Escaped, "'😀\\207'");
    EXPECT_EQ(view.Literals[1].Decoded, "'😀П'");
    // '😀' has no windows-1251 form and the rest is already an escape, so escaping gives the
    // literal back unchanged.
    EXPECT_FALSE(view.Literals[1].NeedsEscape);
}

}  // namespace
