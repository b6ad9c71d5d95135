// The run of a mode over a script that comes in pieces: whatever the cuts, the same output, warnings,
// fault and list as the whole script rewritten or checked at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codepage/TextFault.h"
#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/ScriptRun.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/RewriterRows.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"

namespace {

using codepage::Encoding;
using luasource::Finding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

std::string Shown(const luasource::SourcePlace& place) {
    return std::to_string(place.Line) + ":" + std::to_string(place.Column) + "@" + std::to_string(place.Offset);
}

std::string Shown(const Finding& finding) {
    std::string shown = std::string(luasource::CodeOf(finding.Kind)) + " " + Shown(finding.Where) + "-" + Shown(finding.End) +
                        (finding.Level == luasource::Severity::Error ? " error " : " warning ") + finding.Message;
    if (finding.Fix) shown += " => " + Shown(finding.Fix->Begin) + "-" + Shown(finding.Fix->End) + " " + finding.Fix->Text;
    return shown;
}

// What a run made: its output (none after a fault, which leaves it incomplete), each finding, the fault.
struct Made {
    std::string Output;
    std::vector<std::string> Said;
    bool operator==(const Made&) const = default;
};

void PrintTo(const Made& made, std::ostream* out) {
    *out << '"' << made.Output << '"';
    for (const std::string& said : made.Said) *out << "\n  " << said;
}

class Kept : public luasource::RunSink {
public:
    explicit Kept(Made& made) : made_(made) {}
    void Write(std::string_view bytes) override { made_.Output.append(bytes); }
    void Found(Finding finding) override { made_.Said.push_back(Shown(finding)); }

private:
    Made& made_;
};

// Pieces of pieceSize bytes, each in a buffer of its own size, so that the
// sanitizers catch a read past its end.
Made Run(std::string_view script, const ScriptOptions& options, std::size_t pieceSize) {
    Made made;
    Kept sink(made);
    luasource::RunSettings settings;
    settings.Script = options;
    luasource::ScriptRun run(settings, sink);
    try {
        for (std::size_t at = 0; at < script.size(); at += pieceSize) {
            const std::string_view piece = script.substr(at, pieceSize);
            const std::vector<char> own(piece.begin(), piece.end());
            run.Feed({own.data(), own.size()});
        }
        run.Finish();
    } catch (const codepage::TextFault& e) {
        made.Output.clear();
        made.Said.push_back("fault " + std::to_string(e.Where.Line) + ":" + std::to_string(e.Where.Column) + " " + e.Reason);
    }
    return made;
}

// The whole script at once: the rewriter's Rewrite, or the list of CheckScript.
Made Whole(std::string_view script, const ScriptOptions& options) {
    Made made;
    if (options.Mode == ScriptMode::Check) {
        for (const Finding& finding : luasource::CheckScript(script, options)) made.Said.push_back(Shown(finding));
        return made;
    }
    luasource::ScriptRewriter rewriter(options);
    try {
        made.Output = rewriter.Rewrite(script);
        for (const Finding& finding : rewriter.TakeFindings()) made.Said.push_back(Shown(finding));
    } catch (const codepage::TextFault& e) {
        for (const Finding& finding : rewriter.TakeFindings()) made.Said.push_back(Shown(finding));
        made.Said.push_back("fault " + std::to_string(e.Where.Line) + ":" + std::to_string(e.Where.Column) + " " + e.Reason);
    }
    return made;
}

std::vector<ScriptOptions> EveryMode() {
    std::vector<ScriptOptions> modes;
    for (ScriptMode mode : {ScriptMode::Encode, ScriptMode::Decode, ScriptMode::Check})
        for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
            for (Encoding strings : {Encoding::Cp1251, Encoding::Utf8})
                modes.push_back({.Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = mode});
    ScriptOptions lua51{.Encodings = {.From = Encoding::Utf8, .To = Encoding::Cp1251, .Strings = Encoding::Cp1251},
                        .Version = luasource::LuaVersion::Lua51};
    for (ScriptMode mode : {ScriptMode::Encode, ScriptMode::Decode, ScriptMode::Check}) {
        lua51.Mode = mode;
        modes.push_back(lua51);
    }
    return modes;
}

// Every cut for a short script; for a long one, the small ones, a few odd ones and the host's reads.
std::vector<std::size_t> Cuts(std::size_t size) {
    std::vector<std::size_t> cuts;
    const std::size_t every = size <= 200 ? size : 16;
    for (std::size_t n = 1; n <= every; ++n) cuts.push_back(n);
    for (std::size_t n : {std::size_t{37}, std::size_t{101}, std::size_t{4093}})
        if (n < size) cuts.push_back(n);
    cuts.push_back(64 * 1024);
    return cuts;
}

void ExpectSameInPieces(std::string_view script) {
    for (const ScriptOptions& options : EveryMode()) {
        SCOPED_TRACE(std::string(options.Mode == ScriptMode::Encode ? "encode" : options.Mode == ScriptMode::Decode ? "decode" : "check") +
                     (options.Encodings.From == Encoding::Utf8 ? " UTF-8" : " windows-1251") +
                     (options.Encodings.Strings == Encoding::Utf8 ? ", UTF-8 strings" : "") +
                     (options.Version == luasource::LuaVersion::Lua51 ? ", Lua 5.1" : ""));
        const Made whole = Whole(script, options);
        for (std::size_t cut : Cuts(script.size())) {
            SCOPED_TRACE("pieces of " + std::to_string(cut));
            ASSERT_EQ(Run(script, options, cut), whole);
        }
    }
}

// Keep comments: the line that ends in one, a literal over lines, blocks, markers without their match, faults kept.
const std::string KeepScripts[] = {
    "a = \"Я\\207\" -- vornelik: keep\nb = \"Я\\207\"",
    "a = [[\nЯ]] -- vornelik: keep\nb = 'Я\\\nЯ' -- vornelik: keep\nc = 'Я' .. [[x\ny]] .. 'Я' --  vornelik: keep",
    "-- vornelik: keep begin\na = 'Я'\n\t-- vornelik: keep end \nb = 'Я'\n-- vornelik: keep end\n-- vornelik: keep begin\nc = 'Я\\300'",
    "a = 'Я' --[[ vornelik: keep ]]\n--[==[\n-- vornelik: keep begin\n]==] b = 'Я'",
    "a = 'Я\\q\\300' -- vornelik: keep\nb = 'Я",
    "a = '\xFF' .. 'Я' -- vornelik: keep\nb = '\xFF' .. 'Я' -- vornelik: not\nc = 'ok'",
    "a = 'Я' ж -- vornelik: keep\n",
    "a = 'Я'--vornelik: keep  \r\nb = 'Я' -- vornelik:   keep\n-- vornelik: keep begin\n-- vornelik: keep begin\nx = 'Я\xD0'",
    // Strings of ASCII and escapes of one byte, which the modes may take whole, beside kept ones.
    "a = 'x\\65' .. [[Я\n]] .. \"\\207\\n\" -- vornelik: keep\nb = 'y\\255' .. 'Я'\n-- vornelik: keep begin\nc = 'z\\0'\n-- vornelik: keep end\nd = \"\\256\" .. '\\q'",
};

TEST(ScriptRun, KeepCommentsInPieces) {
    for (const std::string& script : KeepScripts) {
        SCOPED_TRACE(script);
        ExpectSameInPieces(script);
    }
}

// Comments of a UTF-8 script, each alone on its line or beside a string's
// text, clean, misread or read both ways, across line breaks of every kind:
// a check gathers what they tell however the cuts fall.
const std::string CommentScripts[] = {
    "-- Один\n-- Два\nx = 'Три' -- Четыре\n-- РџСЂРёРІРµС‚\n-- Шесть\n",
    "x = 1 -- \xD0\xAF\xC2\xAB\n-- Один\n-- \xD2\xF0\xE8\n-- Два",
    "--[[ Один\nДва ]] -- Три\n-- Четыре\r\n-- Пять\r-- Шесть\n\r-- Р»\n-- Семь",
    // A run that reads both ways is told where the script is harmed: here by
    // its UTF-8 comments beside a windows-1251 one.
    "-- Один\n-- Два\n-- \xD2\xF0\xE8\n-- СЏ\ns = 'Р»'\n",
};

TEST(ScriptRun, CommentsInPieces) {
    for (const std::string& script : CommentScripts) {
        SCOPED_TRACE(script);
        ExpectSameInPieces(script);
    }
}

TEST(ScriptRun, RewriterRowsInPieces) {
    for (const rows::Row& row : rows::Rows) {
        SCOPED_TRACE(row.Name);
        ExpectSameInPieces(row.Script);
    }
}

TEST(ScriptRun, ProofScriptsInPieces) {
    for (const Script& script : HandWritten) {
        SCOPED_TRACE(script.Name);
        ExpectSameInPieces(script.Text);
    }
    ScriptGenerator generator(20270104);
    for (int i = 0; i < 40 && !testing::Test::HasFailure(); ++i) {
        ScriptGenerator::Kind kind;
        kind.Modern = i % 2 == 0;
        kind.Cp1251Only = i % 5 != 0;
        const std::string script = generator.Script(kind);
        SCOPED_TRACE("script " + std::to_string(i) + ": " + script);
        ExpectSameInPieces(script);
    }
}

TEST(ScriptRun, FuzzSeedsInPieces) {
    const std::filesystem::path corpus = VORNELIK_FUZZ_CORPUS;
    for (const char* target : {"lua_source", "split_reads", "encoding_repair"}) {
        if (!std::filesystem::exists(corpus / target)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(corpus / target)) {
            const std::string seed = ReadFile(entry.path());
            if (seed.size() < 2) continue;
            SCOPED_TRACE(entry.path().string());
            ExpectSameInPieces(std::string_view(seed).substr(1));
        }
    }
}

}  // namespace
