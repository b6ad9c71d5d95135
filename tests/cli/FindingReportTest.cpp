// The check's report writers on findings made here, with the ends and fixes
// that the program's own findings may not have yet: each format read back
// as its reader reads it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "cli/CheckSummary.h"
#include "cli/FindingReport.h"
#include "codepage/Utf8Walk.h"

namespace {

using cli::ReportFormat;
using codepage::Encoding;
using luasource::Finding;
using luasource::FindingKind;
using luasource::Severity;
using luasource::SourcePlace;
using nlohmann::json;

// Builds a place from a line and a column, both counted from 1 in these tests, and an offset from
// the start of the file, counted from 0. The offset is in bytes: the SARIF test expects it back as
// byteOffset.
SourcePlace At(std::size_t line, std::size_t column, std::size_t offset) {
    SourcePlace place;
    place.Line = line;
    place.Column = column;
    place.Offset = offset;
    return place;
}

// A finding as the program makes them today: no end, no fix.
Finding Plain(FindingKind kind, SourcePlace where, std::string message, Severity level = Severity::Warning) {
    // The end, the length and the fix are left as a new Finding has them, so the writers take this
    // for a finding with a start alone. Ended and Fixed add the rest to a copy.
    Finding finding;
    finding.Kind = kind;
    finding.Where = where;
    finding.Message = std::move(message);
    finding.Level = level;
    return finding;
}

// Gives a finding its end, the place just after its last byte. The length is the difference of the
// two offsets, so the end must not lie before the start: from offset 10 to offset 16 it is 6
// bytes, which SARIF reports as byteLength.
Finding Ended(Finding finding, SourcePlace end) {
    finding.End = end;
    finding.Length = end.Offset - finding.Where.Offset;
    return finding;
}

// Gives a finding a fix that replaces the finding's own range. The range is copied from Where and
// End at this moment, so Ended has to be applied first, as in Fixed(Ended(Plain(...), end), text).
// The text is in the script's encoding, not necessarily UTF-8.
Finding Fixed(Finding finding, std::string text) {
    finding.Fix = luasource::Replacement{finding.Where, finding.End, std::move(text)};
    return finding;
}

// Runs one report from start to finish and returns what it wrote. The encoding is that of the
// script the findings came from, not of the report.
std::string Written(ReportFormat format, const std::string& file, const std::vector<Finding>& findings,
                    Encoding encoding = Encoding::Utf8) {
    const auto report = cli::MakeFindingReport(format);
    std::string out;
    // What Add returns is kept and what Finish returns comes last, so a format may write a finding
    // at once or hold it back until the end, and the tests see the same whole text.
    for (const Finding& finding : findings) out += report->Add({file, finding, encoding});
    return out + report->Finish();
}

// Walks the text a step at a time and turns false at the first step that is not valid UTF-8. The
// walk goes on after that, but no later step can make the result true again. Empty text counts as
// valid.
bool IsUtf8(std::string_view text) {
    bool valid = true;
    codepage::ForEachUtf8(text, codepage::InvalidUtf8::EachByte, [&](codepage::Utf8Step step, std::string_view) { valid &= step.Valid; });
    return valid;
}

// "Привет" as windows-1251, and its first letter alone.
const std::string Cp1251Privet = "\xCF\xF0\xE8\xE2\xE5\xF2";
// The byte CF is П in windows-1251. In UTF-8 it would have to be followed by a continuation byte,
// and here an apostrophe follows, so the message as a whole is not UTF-8 and a writer has to
// convert that byte.
const std::string Escape = "'\xCF' (U+041F) in a string literal would be escaped";  // as a windows-1251 script's message was written

// Letter case does not matter in a format's name, but the rest must match exactly: "json " with a
// space at its end names no format, and neither does an empty name.
TEST(FindingReport, FormatsByName) {
    struct Row {
        const char* name;
        std::optional<ReportFormat> format;
    };
    // An empty optional stands for a name that is refused, so one comparison covers both the known
    // and the unknown names.
    const Row rows[] = {{"text", ReportFormat::Text},     {"JSON", ReportFormat::Json}, {"GitHub", ReportFormat::Github},
                        {"sarif", ReportFormat::Sarif},   {"xml", std::nullopt},        {"", std::nullopt},
                        {"json ", std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cli::ReportFormatNamed(row.name), row.format);
    }
}

// Compares whole lines, the line break included, since editors and scripts pick the file, line and
// column out of this form.
TEST(FindingReport, TextLines) {
    struct Row {
        const char* name;
        Finding finding;
        std::string line;
    };
    // The third row holds the byte CF although Written passes UTF-8 as the encoding: a message's
    // stray byte is still written as its windows-1251 letter. The last row shows that the code in
    // brackets is not one to one with the kind: InvalidUtf8 is written as wrong-encoding.
    const Row rows[] = {
        {"warning", Plain(FindingKind::NeedsEscape, At(3, 7, 40), "'я' (U+044F) in a string literal would be escaped"),
         "s.lua:3:7: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n"},
        {"error", Plain(FindingKind::NoForm, At(1, 2, 1), "'中' (U+4E2D) has no windows-1251 form", Severity::Error),
         "s.lua:1:2: error: '中' (U+4E2D) has no windows-1251 form [no-form]\n"},
        {"windows-1251 byte in the message", Plain(FindingKind::NeedsEscape, At(1, 6, 5), Escape),
         "s.lua:1:6: warning: 'П' (U+041F) in a string literal would be escaped [needs-escape]\n"},
        {"code shared by two kinds", Plain(FindingKind::InvalidUtf8, At(2, 1, 9), "invalid UTF-8 sequence FF", Severity::Error),
         "s.lua:2:1: error: invalid UTF-8 sequence FF [wrong-encoding]\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Written(ReportFormat::Text, "s.lua", {row.finding}), row.line);
    }
}

// A workflow command read back as the runner reads it: the command up to
// the first space, properties split at "," and "=" up to "::", the message
// after it, each then unescaped.
struct Command {
    std::string name;
    // A list of pairs and not a map, so that the comparison also catches a changed order or a
    // property written twice.
    std::vector<std::pair<std::string, std::string>> properties;
    std::string message;
};

// Turns %XX back into the byte it stands for, in a single pass: "%25" becomes "%", and "%2525"
// becomes "%25", not "%". A percent sign with fewer than two characters after it is kept as it is.
std::string Unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            plain += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop's own step then moves past the percent sign.
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Returns nothing where the text is not exactly one well-formed command, so that a writer's
// missing escape fails the test instead of being read some other way.
std::optional<Command> ParseCommand(std::string_view line) {
    if (!line.starts_with("::") || !line.ends_with("\n")) return std::nullopt;
    // Drops the two leading colons and the line break at the end, three characters in all. The
    // check above means there are at least that many.
    line = line.substr(2, line.size() - 3);
    // A raw line break would end the command early and leave the rest as ordinary output, so a
    // message's own breaks have to arrive escaped.
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    // The first "::" ends the properties. One inside a file name must therefore be escaped, while
    // one inside the message does no harm.
    const std::size_t end = line.find("::");
    if (end == std::string_view::npos) return std::nullopt;
    Command command;
    // Unescaping comes after the split. Done before it, an escaped colon or comma would turn into
    // a separator.
    command.message = Unescaped(line.substr(end + 2));
    std::string_view head = line.substr(0, end);
    const std::size_t space = head.find(' ');
    // Without a space the search gives npos, and substr then takes the whole head as the name of a
    // command that has no properties.
    command.name = std::string(head.substr(0, space));
    if (space == std::string_view::npos) return command;
    // Takes one property a round. From "line=2,col=5" the first round stores line and 2 and leaves
    // "col=5"; the second finds no comma, stores col and 5 and leaves nothing, which ends the
    // loop.
    for (std::string_view rest = head.substr(space + 1); !rest.empty();) {
        const std::size_t comma = rest.find(',');
        const std::string_view property = rest.substr(0, comma);
        const std::size_t equals = property.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        // Splits at the first equals sign, so a value may hold more of them. Only the value is
        // unescaped; the key is compared as written.
        command.properties.emplace_back(std::string(property.substr(0, equals)), Unescaped(property.substr(equals + 1)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return command;
}

// Each row goes through the writer and back through ParseCommand, so the test pins what a reader
// gets and not which characters the writer chose to escape.
TEST(FindingReport, GithubCommandsReadBack) {
    using Properties = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* name;
        std::string file;
        Finding finding;
        std::string command;
        Properties properties;
        std::string message;
    };
    const Finding escape = Plain(FindingKind::NeedsEscape, At(2, 5, 10), "'я' (U+044F) in a string literal would be escaped");
    // An end column is expected only where the end is on the start's line: an end at 2:9 gives
    // both end properties, one at 4:3 gives endLine alone. The name with "%25" in it must come
    // back with those three characters, which it does only if the percent sign itself is escaped
    // too.
    const Row rows[] = {
        {"no end yet", "a.lua", escape, "warning",
         {{"file", "a.lua"}, {"line", "2"}, {"col", "5"}, {"title", "vornelik needs-escape"}}, escape.Message},
        {"end on the same line", "a.lua", Ended(escape, At(2, 9, 16)), "warning",
         {{"file", "a.lua"}, {"line", "2"}, {"col", "5"}, {"endLine", "2"}, {"endColumn", "9"}, {"title", "vornelik needs-escape"}},
         escape.Message},
        {"end on a later line: no end column", "a.lua", Ended(escape, At(4, 3, 30)), "warning",
         {{"file", "a.lua"}, {"line", "2"}, {"col", "5"}, {"endLine", "4"}, {"title", "vornelik needs-escape"}}, escape.Message},
        {"error", "a.lua", Plain(FindingKind::Syntax, At(1, 5, 4), "unfinished string", Severity::Error), "error",
         {{"file", "a.lua"}, {"line", "1"}, {"col", "5"}, {"title", "vornelik syntax"}}, "unfinished string"},
        {"what the runner splits at, in a name and a message", "dir,1/a::b%25.lua",
         Plain(FindingKind::Syntax, At(1, 1, 0), "100% sure: a,b::c\r\nnext line", Severity::Error), "error",
         {{"file", "dir,1/a::b%25.lua"}, {"line", "1"}, {"col", "1"}, {"title", "vornelik syntax"}},
         "100% sure: a,b::c\r\nnext line"},
        {"windows-1251 byte in the message", "a.lua", Plain(FindingKind::NeedsEscape, At(1, 6, 5), Escape), "warning",
         {{"file", "a.lua"}, {"line", "1"}, {"col", "6"}, {"title", "vornelik needs-escape"}},
         "'П' (U+041F) in a string literal would be escaped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string line = Written(ReportFormat::Github, row.file, {row.finding});
        const std::optional<Command> command = ParseCommand(line);
        // The command is dereferenced below, so an unreadable line has to end the test here; it is
        // printed to show what was wrong.
        ASSERT_TRUE(command) << line;
        EXPECT_EQ(command->name, row.command);
        EXPECT_EQ(command->properties, row.properties);
        EXPECT_EQ(command->message, row.message);
    }
}

// Both sides are parsed before they are compared, so spacing and the order of keys do not matter,
// while a missing or an extra key does.
TEST(FindingReport, JsonArray) {
    const Finding escape = Fixed(Ended(Plain(FindingKind::NeedsEscape, At(2, 5, 10), "'я' (U+044F) in a string literal would be escaped"),
                                       At(2, 9, 16)),
                                 "'\\255'");
    // A quote, a tab and a control byte, which JSON does not allow bare inside a string.
    const Finding plain = Plain(FindingKind::Syntax, At(1, 5, 4), "unfinished \"string\"\t\x01", Severity::Error);
    const json report = json::parse(Written(ReportFormat::Json, "a.lua", {escape, plain}));
    // In the second object the range has a start without an offset, and there is no end and no
    // fix: what the finding lacks is left out, not written as null or zero. The raw string keeps
    // backslashes, so "\\255" here is JSON's own escape for \255.
    const json expected = json::parse(R"([
      {"file": "a.lua",
       "range": {"start": {"line": 2, "column": 5, "offset": 10}, "end": {"line": 2, "column": 9, "offset": 16}},
       "severity": "warning", "code": "needs-escape", "message": "'я' (U+044F) in a string literal would be escaped",
       "fix": {"range": {"start": {"line": 2, "column": 5, "offset": 10}, "end": {"line": 2, "column": 9, "offset": 16}},
               "text": "'\\255'"}},
      {"file": "a.lua", "range": {"start": {"line": 1, "column": 5}},
       "severity": "error", "code": "syntax", "message": "unfinished \"string\"\t\u0001"}
    ])");
    EXPECT_EQ(report, expected);
    // With no findings the output must still be a complete array, not empty text, which would not
    // parse.
    EXPECT_EQ(json::parse(Written(ReportFormat::Json, "a.lua", {})), json::array());
}

// A windows-1251 script's fix is in windows-1251, its message may still hold
// one of its bytes, and a name may be bytes in no encoding: what is written
// is UTF-8 all the same, with the letters where there are letters.
TEST(FindingReport, Windows1251ScriptWrittenAsUtf8) {
    // The message and the fix both hold windows-1251 bytes, but only the fix depends on the
    // encoding passed to Written.
    const Finding repair = Fixed(Ended(Plain(FindingKind::WrongEncoding, At(1, 5, 4), Escape), At(1, 17, 16)),
                                 "\"" + Cp1251Privet + "\"");
    const std::string name = "\xEF\xF0\xEE\xE1\xE0.lua";  // "проба" in windows-1251: no UTF-8
    // The name is not decoded by the script's encoding: the encoding tells how the contents were
    // written and says nothing of the file's name. So its five bytes become five marks, while the
    // fix becomes letters.
    const json report = json::parse(Written(ReportFormat::Json, name, {repair}, Encoding::Cp1251));
    EXPECT_EQ(report[0]["fix"]["text"], "\"Привет\"");
    EXPECT_EQ(report[0]["message"], "'П' (U+041F) in a string literal would be escaped");
    EXPECT_EQ(report[0]["file"], "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.lua");  // a mark a byte

    // The same finding in SARIF. The name differs from the JSON report's because percent-encoding
    // can carry any byte, so nothing of it is lost.
    const json sarif = json::parse(Written(ReportFormat::Sarif, name, {repair}, Encoding::Cp1251));
    const json& result = sarif["runs"][0]["results"][0];
    EXPECT_EQ(result["fixes"][0]["artifactChanges"][0]["replacements"][0]["insertedContent"]["text"], "\"Привет\"");
    // The URI keeps the name's bytes exact.
    EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "%EF%F0%EE%E1%E0.lua");
}

// Every byte, in the message, the fix and the name, in either encoding: every format stays UTF-8.
TEST(FindingReport, EveryByteStaysUtf8) {
    // 256 bytes in four formats and two encodings make 2048 reports. Bytes from 80 up are not
    // UTF-8 by themselves, and those below 20 and the quote must be escaped in JSON.
    for (int byte = 0; byte < 256; ++byte) {
        // The count-and-character constructor makes a string of length one for byte 0 as well,
        // where a C string would come out empty.
        const std::string b(1, static_cast<char>(byte));
        const Finding finding = Fixed(Ended(Plain(FindingKind::NeedsEscape, At(1, 1, 0), "x" + b + "y"), At(1, 2, 1)), b);
        for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Json, ReportFormat::Github, ReportFormat::Sarif}) {
            for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp1251}) {
                SCOPED_TRACE(testing::Message() << "byte " << byte << ", format " << static_cast<int>(format));
                // The text format gets a plain name here; odd bytes in a name are tried in the
                // other three.
                const std::string name = format == ReportFormat::Text ? "a.lua" : "a" + b + ".lua";
                const std::string out = Written(format, name, {finding}, encoding);
                EXPECT_TRUE(IsUtf8(out));
                if (format == ReportFormat::Json || format == ReportFormat::Sarif) {
                    // Valid UTF-8 alone does not make valid JSON: an unescaped quote or control
                    // byte would pass the check above and fail here.
                    EXPECT_TRUE(json::accept(out));
                }
            }
        }
    }
}

// What holds whatever the schema allows: each result names a rule of the
// run by id and by index, its place is where the finding is, and the fix
// replaces the finding's bytes with its text.
TEST(FindingReport, SarifResultsAndRules) {
    // Three findings chosen for their different shapes: one with an end and a fix, one with a
    // start alone, and one whose kind shares its code with another.
    const Finding escape = Fixed(Ended(Plain(FindingKind::NeedsEscape, At(2, 5, 10), "escaped"), At(2, 9, 16)), "'\\255'");
    const Finding stop = Plain(FindingKind::Syntax, At(1, 5, 4), "unfinished string", Severity::Error);
    const Finding utf8 = Plain(FindingKind::InvalidUtf8, At(3, 1, 20), "invalid UTF-8 sequence FF", Severity::Error);
    const json log = json::parse(Written(ReportFormat::Sarif, "sub dir/a.lua", {escape, stop, utf8}));
    EXPECT_EQ(log["version"], "2.1.0");
    const json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["name"], "vornelik-encode");
    EXPECT_EQ(run["columnKind"], "unicodeCodePoints");
    const json& rules = run["tool"]["driver"]["rules"];
    std::vector<std::string> ids;
    for (const json& rule : rules) ids.push_back(rule["id"]);
    // The whole list in its order, since results point into it by position: here needs-escape is
    // 0, wrong-encoding 4 and syntax 5. A new rule has to be added here too.
    EXPECT_EQ(ids, (std::vector<std::string>{"needs-escape", "code-non-ascii", "byte-order-mark", "no-form", "wrong-encoding",
                                             "syntax", "unknown-escape", "unmatched-keep", "mixed-encoding",
                                             "double-encoding", "replaced-text", "ambiguous-encoding"}));
    const json& results = run["results"];
    // The lines below index into the results, so a wrong count has to stop the test first.
    ASSERT_EQ(results.size(), 3u);
    // Follows ruleIndex into the rules and compares the id found there with ruleId, so the two
    // ways of naming a rule cannot drift apart.
    for (const json& result : results) EXPECT_EQ(rules[result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
    EXPECT_EQ(results[2]["ruleId"], "wrong-encoding");
    EXPECT_EQ(results[1]["level"], "error");

    const json& location = results[0]["locations"][0]["physicalLocation"];
    EXPECT_EQ(location["artifactLocation"]["uri"], "sub%20dir/a.lua");
    // The offset 10 and the length 16 - 10 = 6 are in bytes, while the columns count code points,
    // as columnKind says above.
    EXPECT_EQ(location["region"], json::parse(R"({"startLine": 2, "startColumn": 5, "endLine": 2, "endColumn": 9,
                                                  "byteOffset": 10, "byteLength": 6})"));
    const json& change = results[0]["fixes"][0]["artifactChanges"][0];
    EXPECT_EQ(change["artifactLocation"]["uri"], "sub%20dir/a.lua");
    // The region to delete must equal the finding's own, because Fixed copies its range from the
    // finding.
    EXPECT_EQ(change["replacements"][0]["deletedRegion"], location["region"]);
    EXPECT_EQ(change["replacements"][0]["insertedContent"]["text"], "'\\255'");
    // Without an end, only the start: nothing made up.
    EXPECT_EQ(results[1]["locations"][0]["physicalLocation"]["region"], json::parse(R"({"startLine": 1, "startColumn": 5})"));
    EXPECT_FALSE(results[1].contains("fixes"));
}

// The uri must read back as the same file: a relative path stays relative, and an absolute one
// gets the file scheme.
TEST(FindingReport, SarifUris) {
    struct Row {
        const char* name;
        std::string file;
        std::string uri;
    };
    // A colon early in a relative name would read as the end of a scheme, "#" as the start of a
    // fragment and "?" as the start of a query, so they are escaped, and so is "%" itself. The
    // letter я is the two UTF-8 bytes D1 8F, each written as its own escape.
    const Row rows[] = {
        {"relative", "scripts/a.lua", "scripts/a.lua"},
        {"the current folder", "./a.lua", "a.lua"},
        {"absolute", "/home/u/a b.lua", "file:///home/u/a%20b.lua"},
        {"what a URI would read otherwise", "a:b#c?d%e.lua", "a%3Ab%23c%3Fd%25e.lua"},
        {"UTF-8 name", "я.lua", "%D1%8F.lua"},
        {"standard input", "<stdin>", "%3Cstdin%3E"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const json log = json::parse(Written(ReportFormat::Sarif, row.file, {Plain(FindingKind::NeedsEscape, At(1, 1, 0), "m")}));
        EXPECT_EQ(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], row.uri);
    }
}

// The line tells how many findings of each severity there are and how many scripts hold them, out
// of those begun.
TEST(CheckSummary, Lines) {
    struct Row {
        const char* name;
        // A script a string: 'w' a warning, 'e' an error found in it.
        std::vector<std::string> scripts;
        std::string line;
    };
    // In the plurals row "ww" and "eew" add up to 3 warnings and 2 errors in 2 of 4 scripts. A
    // severity with no findings is left out, and the word after the total follows the total: "1 of
    // 2 scripts", but "1 of 1 script".
    const Row rows[] = {
        {"clean", {"", "", ""}, "no warnings or errors in 3 scripts"},
        {"one clean script", {""}, "no warnings or errors in 1 script"},
        {"nothing read", {}, "no warnings or errors in 0 scripts"},
        {"one of each", {"we"}, "1 warning, 1 error in 1 of 1 script"},
        {"plurals", {"ww", "", "eew", ""}, "3 warnings, 2 errors in 2 of 4 scripts"},
        {"errors only", {"e", ""}, "1 error in 1 of 2 scripts"},
        {"warnings only", {"", "www"}, "3 warnings in 1 of 2 scripts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cli::CheckSummary summary;
        for (const std::string& script : row.scripts) {
            // Called for a script without findings too, since it still counts towards the total;
            // the counts that follow belong to the script begun last.
            summary.BeginScript();
            for (char found : script) summary.Count(found == 'e' ? Severity::Error : Severity::Warning);
        }
        EXPECT_EQ(summary.Line(), row.line);
    }
}

}  // namespace
