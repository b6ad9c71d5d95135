// The repair proven on real text: every script of the Lua tests, every fuzz seed with Cyrillic text and
// a few scripts of the kinds users keep, each broken by program the ways editors break them, comes
// back byte for byte, or the damage is reported exactly where it is; clean scripts are never touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptLiterals.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"
#include "tests/support/RealWorldScripts.h"
#include "tests/support/ScriptBreaker.h"

namespace {

using codepage::Encoding;
using luasource::FindingKind;
using luasource::RepairedText;
using luasource::RepairEncoding;
using luasource::RepairScope;

struct CleanScript {
    std::string Name;
    std::string Utf8;
    bool CodeBeyondAscii = false;  // left as it is by the repair, so never broken here
};

// The repair leaves code as it is, in whatever encoding.
bool HoldsCodeBeyondAscii(std::string_view script) {
    const luasource::ScriptLiterals literals = luasource::ReadLiterals(script, {});
    return std::any_of(literals.Findings.begin(), literals.Findings.end(), [](const luasource::Finding& finding) {
        return finding.Kind == FindingKind::NonAsciiInCode;
    });
}


// Every script the Lua tests know, as UTF-8, that holds a Cyrillic letter.
std::vector<CleanScript> CleanScripts() {
    std::vector<CleanScript> scripts;
    const auto add = [&](std::string name, std::string text) {
        if (!codepage::HoldsCyrillicLetter(text)) return;
        const bool code = HoldsCodeBeyondAscii(text);
        scripts.push_back({std::move(name), std::move(text), code});
    };
    for (const Script& script : HandWritten) add(script.Name, script.Text);
    for (const RealWorldScript& script : RealWorld) add(script.Name, script.Text);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        ScriptGenerator generator(seed);
        add("generated " + std::to_string(seed), generator.Script({.Modern = seed % 2 == 0, .Cp1251Only = seed % 3 != 0}));
    }
    // A seed's first byte chooses the target's options; the script follows,
    // stored in either encoding.
    const std::filesystem::path corpus = VORNELIK_FUZZ_CORPUS;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / "lua_source")) {
        const std::string seed = ReadFile(entry.path());
        if (seed.size() < 2) continue;
        const std::string_view text = std::string_view(seed).substr(1);
        const codepage::RunReading reading = codepage::ReadRun(text);
        add("seed " + entry.path().filename().string(),
            reading.StoredIn == Encoding::Cp1251 ? codepage::Cp1251ToUtf8(text) : std::string(text));
    }
    return scripts;
}

std::set<std::size_t> LinesOf(const RepairedText& repaired, std::initializer_list<FindingKind> kinds) {
    std::set<std::size_t> lines;
    for (const luasource::Finding& finding : repaired.Findings) {
        if (std::find(kinds.begin(), kinds.end(), finding.Kind) == kinds.end()) continue;
        for (std::size_t line = finding.Where.Line; line <= finding.End.Line; ++line) lines.insert(line);
    }
    return lines;
}

// The lines (from 1) where two texts of the same line structure differ.
std::set<std::size_t> DifferentLines(std::string_view a, std::string_view b) {
    const std::vector<std::string> linesA = breaker::Lines(a), linesB = breaker::Lines(b);
    std::set<std::size_t> lines;
    for (std::size_t i = 0; i < std::max(linesA.size(), linesB.size()); ++i)
        if (i >= linesA.size() || i >= linesB.size() || linesA[i] != linesB[i]) lines.insert(i + 1);
    return lines;
}

void ExpectUntouched(std::string_view clean, Encoding in) {
    const RepairedText repaired = RepairEncoding(clean, RepairScope::LuaScript, std::nullopt);
    EXPECT_EQ(repaired.Text, clean);
    EXPECT_EQ(repaired.To, in);
    EXPECT_TRUE(repaired.Findings.empty()) << repaired.Findings.front().Message;
}

// A repair, then the same again on its output, which must change nothing.
RepairedText RepairTwice(std::string_view broken, std::optional<Encoding> to) {
    const RepairedText repaired = RepairEncoding(broken, RepairScope::LuaScript, to);
    const RepairedText again = RepairEncoding(repaired.Text, RepairScope::LuaScript, to);
    EXPECT_EQ(again.Text, repaired.Text);
    return repaired;
}

// Every split when the lines beyond ASCII are few; beyond that, each line
// alone and all but one, halves, alternation and random splits.
std::vector<std::uint64_t> Splits(std::size_t lines) {
    std::vector<std::uint64_t> splits;
    if (lines <= 10) {
        for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << lines); ++mask) splits.push_back(mask);
        return splits;
    }
    const std::uint64_t all = lines >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lines) - 1;
    for (std::size_t i = 0; i < lines && i < 64; ++i) {
        splits.push_back(std::uint64_t{1} << i);
        splits.push_back(all & ~(std::uint64_t{1} << i));
    }
    splits.push_back(all & 0x5555555555555555U);
    splits.push_back(all & 0xAAAAAAAAAAAAAAAAU);
    splits.push_back(all & 0x00000000FFFFFFFFU);
    std::mt19937_64 random(lines);
    for (int i = 0; i < 256; ++i) splits.push_back(random() & all);
    return splits;
}

std::size_t LinesBeyondAscii(const std::vector<std::string>& lines) {
    std::size_t count = 0;
    for (const std::string& line : lines) count += breaker::BeyondAscii(line) ? 1U : 0U;
    return count;
}

// Whether a line holds bytes beyond ASCII that read both ways: a
// windows-1251 capital with a sign after it (Я«, В and a no-break space) is
// valid UTF-8 too, of no Cyrillic letter; no rule can tell which it was.
bool ReadsBothWays(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        std::size_t end = i;
        while (end < line.size() && static_cast<unsigned char>(line[end]) >= 0x80) ++end;
        if (end > i && codepage::ReadRun(line.substr(i, end - i)).Shape == codepage::RunShape::Ambiguous) return true;
        i = end + 1;
    }
    return false;
}

// What a mixed script is repaired to when asked for one encoding: the clean
// script in it, but for lines that read both ways, left as they were.
void ExpectMixedRestored(const std::string& broken, const std::string& clean, Encoding to) {
    const RepairedText repaired = RepairTwice(broken, to);
    const std::vector<std::string> brokenLines = breaker::Lines(broken);
    for (std::size_t line : DifferentLines(repaired.Text, clean))
        EXPECT_TRUE(ReadsBothWays(brokenLines[line - 1])) << "line " << line << " not restored";
    for (const luasource::Finding& finding : repaired.Findings) {
        EXPECT_TRUE(finding.Kind == FindingKind::MixedEncoding || finding.Kind == FindingKind::AmbiguousEncoding)
            << finding.Message;
    }
}

TEST(RepairProof, CleanScriptsAreNeverTouched) {
    for (const CleanScript& script : CleanScripts()) {
        SCOPED_TRACE(script.Name);
        ExpectUntouched(script.Utf8, Encoding::Utf8);
        std::string cp1251;
        if (breaker::Cp1251Form(script.Utf8, cp1251)) {
            ExpectUntouched(cp1251, Encoding::Cp1251);
            if (script.CodeBeyondAscii) continue;
            // Asked for the other encoding, a clean script is only transcoded.
            const RepairedText transcoded = RepairEncoding(script.Utf8, RepairScope::LuaScript, Encoding::Cp1251);
            EXPECT_EQ(transcoded.Text, cp1251);
            EXPECT_TRUE(transcoded.Findings.empty());
        }
    }
}

// Lua's own test suite writes Latin-1 strings as raw bytes; read as
// windows-1251 they are letters of it, and stay as they are.
TEST(RepairProof, Latin1StringsAreNeverTouched) {
    const std::string latin1[] = {
        "-- testing strings with accents\n"
        "assert(string.upper(\"a\xE7\xE3o\") == \"A\xC7\xC3O\")\n"
        "assert(string.lower(\"\xC1\xC9\xCD\xD3\xDA\") == \"\xE1\xE9\xED\xF3\xFA\")\n",
        "local s = \"n\xE3o h\xE1 nada\" -- \xC7 \xC9 \xE0 \xE8 \xEC \xF2 \xF9 \xFC \xDF \xE6 \xF8 \xE5\n"
        "assert(#\"\xE7\" == 1 and s:find(\"\xE1\"))\n",
        "print('testing \\'\xFF\\' and \\255')\nassert(string.byte('\xFF') == 255) --[[ \xA1ol\xE9! \xBFqu\xE9? ]]\n",
    };
    for (const std::string& script : latin1) {
        SCOPED_TRACE(script);
        for (RepairScope scope : {RepairScope::LuaScript, RepairScope::PlainText}) {
            const RepairedText repaired = RepairEncoding(script, scope, std::nullopt);
            EXPECT_EQ(repaired.Text, script);
            EXPECT_TRUE(repaired.Findings.empty());
        }
    }
}

TEST(RepairProof, MixedScriptsComeBackInEitherEncoding) {
    for (const CleanScript& script : CleanScripts()) {
        if (script.CodeBeyondAscii) continue;
        std::string cp1251;
        if (!breaker::Cp1251Form(script.Utf8, cp1251)) continue;
        const std::vector<std::string> lines = breaker::Lines(script.Utf8);
        for (std::uint64_t split : Splits(LinesBeyondAscii(lines))) {
            SCOPED_TRACE(script.Name + ", windows-1251 lines " + std::to_string(split));
            const std::string broken = breaker::Mixed(lines, split);
            ExpectMixedRestored(broken, script.Utf8, Encoding::Utf8);
            ExpectMixedRestored(broken, cp1251, Encoding::Cp1251);
        }
    }
}

TEST(RepairProof, DoublyEncodedScriptsComeBack) {
    for (const CleanScript& script : CleanScripts()) {
        if (script.CodeBeyondAscii) continue;
        for (int times = 1; times <= 3; ++times) {
            SCOPED_TRACE(script.Name + ", misread " + std::to_string(times) + " times");
            const std::string broken = breaker::DoublyEncoded(script.Utf8, times);
            const RepairedText repaired = RepairTwice(broken, std::nullopt);
            // A script whose text is one lone letter misread once (СЏ) may
            // as well have been typed so: it is left, and nothing is said.
            if (!codepage::ConvincesAsMisread(codepage::MisreadEvidence(broken).value_or(0))) {
                EXPECT_EQ(times, 1);
                EXPECT_EQ(repaired.Text, broken);
                EXPECT_TRUE(repaired.Findings.empty());
                continue;
            }
            // Back byte for byte, but for runs of Latin or Greek letters
            // alone (ß misread is Гџ, Cyrillic text too), which are reported.
            const std::set<std::size_t> ambiguous = LinesOf(repaired, {FindingKind::AmbiguousEncoding});
            for (std::size_t line : DifferentLines(repaired.Text, script.Utf8))
                EXPECT_TRUE(ambiguous.count(line)) << "line " << line << " not restored";
            EXPECT_FALSE(repaired.Findings.empty());
            for (const luasource::Finding& finding : repaired.Findings) {
                if (finding.Kind == FindingKind::AmbiguousEncoding) continue;
                EXPECT_EQ(finding.Kind, FindingKind::DoubleEncoding) << finding.Message;
                ASSERT_TRUE(finding.Fix.has_value());
                EXPECT_EQ(broken.substr(finding.Where.Offset, finding.Length),
                          breaker::DoublyEncoded(finding.Fix->Text, times));
            }
            // The same lines, every run of them, whatever encoding is asked for.
            std::string cp1251;
            if (ambiguous.empty() && breaker::Cp1251Form(script.Utf8, cp1251)) {
                EXPECT_EQ(RepairTwice(broken, Encoding::Cp1251).Text, cp1251);
            }
        }
    }
}

// Misread by an editor whose windows-1251 leaves 0x98 empty, once or more:
// И becomes Р and U+FFFD, and so on at every level.
TEST(RepairProof, MisreadComesBackFromReplacement) {
    for (const CleanScript& script : CleanScripts()) {
        if (script.CodeBeyondAscii) continue;
        for (int times = 1; times <= 3; ++times) {
            const std::string broken = breaker::DoublyEncodedShowingEmptyAsReplacement(script.Utf8, times);
            if (broken.find(codepage::ReplacementUtf8) == std::string::npos) continue;
            SCOPED_TRACE(script.Name + ", misread " + std::to_string(times) + " times");
            const RepairedText repaired = RepairTwice(broken, std::nullopt);
            const std::set<std::size_t> ambiguous = LinesOf(repaired, {FindingKind::AmbiguousEncoding});
            for (std::size_t line : DifferentLines(repaired.Text, script.Utf8))
                EXPECT_TRUE(ambiguous.count(line)) << "line " << line << " not restored";
        }
    }
}

TEST(RepairProof, ReplacedTextIsReportedWhereItWasLost) {
    for (const CleanScript& script : CleanScripts()) {
        if (script.CodeBeyondAscii) continue;
        std::string cp1251;
        if (!breaker::Cp1251Form(script.Utf8, cp1251)) continue;
        SCOPED_TRACE(script.Name);
        const std::string broken = breaker::Replaced(cp1251);
        const RepairedText repaired = RepairTwice(broken, std::nullopt);
        EXPECT_EQ(repaired.Text, broken);  // nothing invented
        EXPECT_EQ(LinesOf(repaired, {FindingKind::ReplacedText, FindingKind::AmbiguousEncoding}),
                  DifferentLines(broken, script.Utf8));
    }
}

}  // namespace
