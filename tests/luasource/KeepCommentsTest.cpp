// Keep comments: the literals they name go out as written in every mode and encoding, with no
// finding; what only looks like one (in a long comment, inside a string) keeps nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "luasource/KeepEdit.h"
#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/internal/KeepComments.h"

namespace {

using codepage::Encoding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

// Runs scripts with keep comments through the rewriter and the checker and compares the output and
// the findings with tables. These options keep the script in one encoding while its strings are
// always windows-1251, so an unkept Я is escaped as \223 even in a UTF-8 script. The rows go
// through encoding, decoding and checking in both script encodings, and then the streaming check
// is held against the list. Later tests set the two file encodings apart, to show that kept bytes
// are not transcoded, and apply the edit that adds a keep comment, reading the result again.
ScriptOptions Options(Encoding script, ScriptMode mode) {
    return {.Encodings = {.From = script, .To = script, .Strings = Encoding::Cp1251}, .Mode = mode};
}

// A new rewriter for each call, so an open keep block or a finding of one script cannot reach the
// next. The result is copied while the rewriter still exists.
std::string Rewritten(const std::string& script, const ScriptOptions& options) {
    luasource::ScriptRewriter rewriter(options);
    return std::string(rewriter.Rewrite(script));
}

// "code LINE:COLUMN" for each finding of the list.
std::vector<std::string> Found(const std::string& script, const ScriptOptions& options) {
    std::vector<std::string> found;
    for (const luasource::Finding& f : luasource::CheckScript(script, options))
        found.push_back(std::string(luasource::CodeOf(f.Kind)) + " " + std::to_string(f.Where.Line) + ":" +
                        std::to_string(f.Where.Column));
    return found;
}

struct Row {
    const char* Name;
    std::string Script;  // UTF-8, and all of it has a windows-1251 form
    // What Encode writes. A long bracket has no escapes, so an unkept [[Я and a line break]] turns
    // into a quoted string, with a backslash before the break.
    std::string Escaped;
    // What Decode writes: in an unkept literal \207 becomes П, in a kept one it stays four
    // characters.
    std::string Decoded;
    // What Check finds, the same for both script encodings. A needs-escape stands at the
    // character, not at the literal's start: in a = [[Я it is 1:7, after the two brackets.
    std::vector<std::string> Findings;
};

const Row Rows[] = {
    {"a keep comment ends the line", "a = \"Я\\207\" -- vornelik: keep\nb = \"Я\\207\"",
     "a = \"Я\\207\" -- vornelik: keep\nb = \"\\223\\207\"", "a = \"Я\\207\" -- vornelik: keep\nb = \"ЯП\"",
     {"needs-escape 2:5"}},
    {"spaces after the words, and none before them", "a = 'Я'--vornelik: keep  \r\nb = 'Я'",
     "a = 'Я'--vornelik: keep  \r\nb = '\\223'", "a = 'Я'--vornelik: keep  \r\nb = 'Я'", {"needs-escape 2:5"}},
    {"a literal over lines is kept by its last line", "a = [[\nЯ]] -- vornelik: keep\nb = 'Я\\\nЯ' -- vornelik: keep",
     "a = [[\nЯ]] -- vornelik: keep\nb = 'Я\\\nЯ' -- vornelik: keep", "a = [[\nЯ]] -- vornelik: keep\nb = 'Я\\\nЯ' -- vornelik: keep",
     {}},
    {"a literal before the kept line is not kept", "a = [[Я\n]]\nb = 'Я' -- vornelik: keep",
     "a = \"\\223\\\n\"\nb = 'Я' -- vornelik: keep", "a = [[Я\n]]\nb = 'Я' -- vornelik: keep", {"needs-escape 1:5"}},
    {"a block between begin and end", "-- vornelik: keep begin\na = 'Я'\n\t-- vornelik: keep end \nb = 'Я'",
     "-- vornelik: keep begin\na = 'Я'\n\t-- vornelik: keep end \nb = '\\223'",
     "-- vornelik: keep begin\na = 'Я'\n\t-- vornelik: keep end \nb = 'Я'", {"needs-escape 4:5"}},
    {"the words in a long comment keep nothing", "a = 'Я' --[[ vornelik: keep ]]\n--[==[\n-- vornelik: keep begin\n]==] b = 'Я'",
     "a = '\\223' --[[ vornelik: keep ]]\n--[==[\n-- vornelik: keep begin\n]==] b = '\\223'",
     "a = 'Я' --[[ vornelik: keep ]]\n--[==[\n-- vornelik: keep begin\n]==] b = 'Я'", {"needs-escape 1:5", "needs-escape 4:10"}},
    {"the words after a long comment that closes on the line", "a = 'Я' --[[ c ]]-- vornelik: keep\nb = 'Я'",
     "a = 'Я' --[[ c ]]-- vornelik: keep\nb = '\\223'", "a = 'Я' --[[ c ]]-- vornelik: keep\nb = 'Я'", {"needs-escape 2:5"}},
    {"the words inside a string keep nothing", "a = 'Я' .. '-- vornelik: keep'", "a = '\\223' .. '-- vornelik: keep'",
     "a = 'Я' .. '-- vornelik: keep'", {"needs-escape 1:5"}},
    {"a marker after code is none", "x = 1 -- vornelik: keep begin\na = 'Я'", "x = 1 -- vornelik: keep begin\na = '\\223'",
     "x = 1 -- vornelik: keep begin\na = 'Я'", {"needs-escape 2:5"}},
    {"an end without a begin, a begin without an end", "-- vornelik: keep end\na = 'Я'\n-- vornelik: keep begin\nb = 'Я\\300'",
     "-- vornelik: keep end\na = '\\223'\n-- vornelik: keep begin\nb = 'Я\\300'",
     "-- vornelik: keep end\na = 'Я'\n-- vornelik: keep begin\nb = 'Я\\300'",
     {"unmatched-keep 1:1", "needs-escape 2:5", "unmatched-keep 3:1"}},
    {"a kept literal's faults are its own", "a = 'Я\\q\\300' -- vornelik: keep\nb = 'Я", "a = 'Я\\q\\300' -- vornelik: keep\nb = 'Я",
     "a = 'Я\\q\\300' -- vornelik: keep\nb = 'Я", {"syntax 2:5"}},
};

TEST(KeepComments, EveryModeInEitherEncoding) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        for (Encoding script : {Encoding::Utf8, Encoding::Cp1251}) {
            SCOPED_TRACE(script == Encoding::Utf8 ? "UTF-8" : "windows-1251");
            const auto in = [&](const std::string& text) { return script == Encoding::Utf8 ? text : codepage::Utf8ToCp1251(text); };
            // This row ends in a literal that is never closed, so there is no whole rewritten text
            // to compare and only its findings are checked. The row is picked by its name, here
            // and in the streaming test; a new name in the table must be changed in both.
            const bool faulty = row.Name == std::string("a kept literal's faults are its own");
            if (!faulty) {
                EXPECT_EQ(Rewritten(in(row.Script), Options(script, ScriptMode::Encode)), in(row.Escaped));
                EXPECT_EQ(Rewritten(in(row.Script), Options(script, ScriptMode::Decode)), in(row.Decoded));
            }
            EXPECT_EQ(Found(in(row.Script), Options(script, ScriptMode::Check)), row.Findings);
        }
    }
}

// The streaming check, over a whole script, tells the same as the list where
// nothing stops it, each finding within the list's: the list covers a literal
// to escape whole, the check stands at its first character to escape.
TEST(KeepComments, TheStreamingCheckAgrees) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        if (row.Name == std::string("a kept literal's faults are its own")) continue;
        const ScriptOptions options = Options(Encoding::Utf8, ScriptMode::Check);
        luasource::ScriptRewriter rewriter(options);
        rewriter.Rewrite(row.Script);
        const std::vector<luasource::Finding> streamed = rewriter.TakeFindings();
        const std::vector<luasource::Finding> list = luasource::CheckScript(row.Script, options);
        ASSERT_EQ(streamed.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(streamed[i].Kind, list[i].Kind);
            EXPECT_GE(streamed[i].Where.Offset, list[i].Where.Offset);
            EXPECT_LE(streamed[i].Where.Offset + streamed[i].Length, list[i].Where.Offset + list[i].Length);
        }
    }
}

// Kept, a literal's bytes go out as they were read: not transcoded with the
// rest, since its value is what its writer wanted; nor is a character with
// no form a fault there.
TEST(KeepComments, KeptBytesAreNotTranscoded) {
    ScriptOptions options = Options(Encoding::Utf8, ScriptMode::Encode);
    options.Encodings.To = Encoding::Cp1251;
    // The output holds two encodings on purpose: the comment's я becomes the byte FF, while the
    // kept literal stays in UTF-8, with an emoji that windows-1251 could not hold.
    EXPECT_EQ(Rewritten("a = 'Я😀' -- vornelik: keep\n-- я", options), "a = 'Я😀' -- vornelik: keep\n-- \xFF");
    options.Mode = ScriptMode::Check;
    EXPECT_TRUE(Found("a = 'Я😀' -- vornelik: keep\n-- я", options).empty());
    // The other way round: the comment's FF becomes a UTF-8 я, the kept FF stays a lone byte, and
    // \207 is not decoded although the mode is Decode.
    options.Encodings = {.From = Encoding::Cp1251, .To = Encoding::Utf8, .Strings = Encoding::Cp1251};
    options.Mode = ScriptMode::Decode;
    EXPECT_EQ(Rewritten("a = '\xFF\\207' -- vornelik: keep\n-- \xFF", options), "a = '\xFF\\207' -- vornelik: keep\n-- я");
}

// The word that lets lines go by unjudged where it is not: found wherever
// it stands among look-alikes, and nowhere else.
TEST(KeepComments, TheMarkerWordWhereverItStands) {
    const std::string noise = "vvvvvvvkkkkkkkk vornelIk-vorne_ik vornelík ";
    EXPECT_EQ(luasource::KeepLines::FindMarkerWord(noise + noise), std::string::npos);
    for (std::size_t at = 0; at <= 40; ++at) {
        const std::string text = noise.substr(0, at) + "vornelik" + noise.substr(0, 40 - at);
        EXPECT_EQ(luasource::KeepLines::FindMarkerWord(text), at);
        EXPECT_EQ(luasource::KeepLines::FindMarkerWord(text.substr(0, at + 7)), std::string::npos);
    }
}

// The edit an editor offers: the words at the end of the literal's last line,
// after it the literal is kept; none where the line cannot take them.
TEST(KeepComments, EditAtTheEndOfTheLastLine) {
    struct Edit {
        const char* Name;
        std::string Script;
        // The place in the view's list of literals, from zero: 1 in f('Я', 'b') is 'b'.
        std::size_t Literal;
        std::string Edited;  // "-" for no edit
    };
    // Words added to a line that ends in a comment, or inside a long comment or another literal,
    // would become part of it and keep nothing, so no edit is expected there. A long comment
    // closed on the same line is no hindrance: the words go after it, before the CR LF.
    const Edit rows[] = {
        {"a literal alone", "x = 'Я'\ny = 1", 0, "x = 'Я' -- vornelik: keep\ny = 1"},
        {"past the literals after it and a closed long comment", "x = [[\nЯ]] .. 'a' --[==[ c ]==]\r\ny = 'Я'", 0,
         "x = [[\nЯ]] .. 'a' --[==[ c ]==] -- vornelik: keep\r\ny = 'Я'"},
        {"at the end of the script", "f('Я', 'b')", 1, "f('Я', 'b') -- vornelik: keep"},
        {"a line that ends in a comment", "x = 'Я' -- note", 0, "-"},
        {"a line that ends inside a long comment", "x = 'Я' --[[ note\n]]", 0, "-"},
        {"a line that ends inside another literal", "x = 'Я' .. [[a\nb]]", 0, "-"},
        {"kept already", "x = 'Я' -- vornelik: keep", 0, "-"},
    };
    const ScriptOptions options = Options(Encoding::Utf8, ScriptMode::Check);
    for (const Edit& row : rows) {
        SCOPED_TRACE(row.Name);
        const luasource::ScriptLiterals view = luasource::ReadLiterals(row.Script, options);
        const std::optional<luasource::Replacement> edit = luasource::KeepEdit(row.Script, view, row.Literal, true);
        if (!edit) {
            // The reverse is caught as well: an edit offered for a "-" row gives a script that
            // cannot equal "-".
            EXPECT_EQ(row.Edited, "-");
            continue;
        }
        std::string edited = row.Script;
        // The edit's offsets belong to the script the view was read from, so it is applied to an
        // unchanged copy.
        edited.replace(edit->Begin.Offset, edit->End.Offset - edit->Begin.Offset, edit->Text);
        EXPECT_EQ(edited, row.Edited);
        // Reading the edited script again proves that the added words work, not only that they
        // look right. Only a comment was added, so the literal has the same index; at() throws if
        // it is gone.
        EXPECT_TRUE(luasource::ReadLiterals(edited, options).Literals.at(row.Literal).Kept);
    }
}

}  // namespace
