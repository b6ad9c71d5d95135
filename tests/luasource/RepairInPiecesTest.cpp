// The repair run over a script in pieces (luasource::ScriptRun with Repair) makes what the repair of
// the whole text makes, byte for byte, finding for finding, however the pieces fall.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptRun.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/support/Files.h"
#include "tests/support/GatheredRun.h"
#include "tests/support/RealWorldScripts.h"

namespace {

using codepage::Encoding;
using luasource::Finding;
using luasource::RepairScope;

struct Case {
    std::string Name;
    std::string Text;
    // Cases that leave this out are read as Lua scripts.
    RepairScope Scope = RepairScope::LuaScript;
};

// Scripts whole and broken each way an editor breaks them, with a line of the
// other encoding; and the repair's fuzz seeds, whose first byte chooses the scope.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Adds two to four cases for a script. The UTF-8 text and its twice misread form go in
    // whatever it holds; the two that need windows-1251 bytes follow only if the conversion gave
    // some.
    const auto broken = [&](const std::string& name, const std::string& utf8) {
        std::string cp1251;
        try {
            cp1251 = codepage::Utf8ToCp1251(utf8);
        } catch (const std::exception&) {
            // Empty stands for "has no windows-1251 form" and ends the lambda early below; an
            // empty script leaves by the same way.
            cp1251.clear();
        }
        cases.push_back({name, utf8});
        cases.push_back({name + ", misread twice", codepage::MisreadAsCp1251(codepage::MisreadAsCp1251(utf8))});
        if (cp1251.empty()) return;
        // The break in front puts the UTF-8 letters on a line of their own, and the \r\n behind
        // them lets small pieces end between the two bytes of a line break.
        cases.push_back({name + ", windows-1251 with a UTF-8 line", cp1251 + "\n-- Привет\r\n"});
        cases.push_back({name + ", as plain text", utf8 + "\n" + cp1251, RepairScope::PlainText});
    };
    for (const Script& script : HandWritten) broken(script.Name, script.Text);
    for (const RealWorldScript& script : RealWorld) broken(script.Name, script.Text);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VORNELIK_FUZZ_CORPUS) / "encoding_repair")) {
        const std::string seed = ReadFile(entry.path());
        // Without this, seed[0] and substr(1) would have no byte to take. A seed of one byte
        // passes and becomes a case with empty text.
        if (seed.empty()) continue;
        cases.push_back({"seed " + entry.path().filename().string(), seed.substr(1),
                         (seed[0] & 1) != 0 ? RepairScope::PlainText : RepairScope::LuaScript});
    }
    return cases;
}

// Cuts by bytes, not letters, so a piece may end inside a UTF-8 letter. Ten bytes in pieces of 4
// go as 4, 4 and 2, since substr stops at the end. Empty text makes no call at all, and a size of
// 0 would never finish.
void Pieces(luasource::ScriptRun& run, std::string_view text, std::size_t size, bool survey) {
    for (std::size_t at = 0; at < text.size(); at += size) {
        if (survey) run.Survey(text.substr(at, size));
        else run.Feed(text.substr(at, size));
    }
}

// One line per finding, in the order given, so a single string comparison also catches findings
// that are reordered, missing or extra.
std::string Shown(const std::vector<Finding>& findings) {
    std::string shown;
    for (const Finding& finding : findings) {
        shown += std::string(luasource::CodeOf(finding.Kind)) + " " + std::to_string(finding.Where.Line) + ":" +
                 std::to_string(finding.Where.Column) + "@" + std::to_string(finding.Where.Offset) + "-" +
                 std::to_string(finding.End.Line) + ":" + std::to_string(finding.End.Column) + "@" +
                 std::to_string(finding.End.Offset) + " " + finding.Message + " -> " +
                 (finding.Fix ? finding.Fix->Text : "nothing") + "\n";
    }
    return shown;
}

TEST(RepairInPieces, MakesWhatTheWholeTextMakes) {
    const std::optional<Encoding> tos[] = {std::nullopt, Encoding::Utf8, Encoding::Cp1251};
    const std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 16, 4096};
    for (const Case& item : Cases()) {
        for (const std::optional<Encoding>& to : tos) {
            // Made once per target, as neither the mode nor the piece size enters into it.
            const luasource::RepairedText whole = luasource::RepairEncoding(item.Text, item.Scope, to);
            for (const bool check : {false, true}) {
                for (const std::size_t size : sizes) {
                    SCOPED_TRACE(item.Name + ", to " + (to ? std::to_string(static_cast<int>(*to)) : "none") +
                                 (check ? ", check" : "") + ", pieces of " + std::to_string(size));
                    luasource::RunSettings settings;
                    settings.Repair = true;
                    settings.Scope = item.Scope;
                    settings.RepairTo = to;
                    if (check) settings.Script.Mode = luasource::ScriptMode::Check;
                    // Declared before the run that is handed it, so it is destroyed after that
                    // run.
                    GatheredRun gathered;
                    luasource::ScriptRun run(settings, gathered);
                    ASSERT_TRUE(run.SurveysFirst());
                    // The whole text is surveyed before any of it is fed, then the same pieces go
                    // through again.
                    Pieces(run, item.Text, size, true);
                    Pieces(run, item.Text, size, false);
                    run.Finish();
                    // A check writes no text, yet its findings and encoding must still match the
                    // full repair's.
                    EXPECT_EQ(gathered.Text, check ? "" : whole.Text);
                    EXPECT_EQ(Shown(gathered.Findings), Shown(whole.Findings));
                    EXPECT_EQ(run.WrittenIn(), whole.To);
                }
            }
        }
    }
}

}  // namespace
