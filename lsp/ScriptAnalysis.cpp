/*
 * Reads a script once and turns the reader's findings into diagnostics and one state for each
 * literal. AnalyseScript takes over the literals first, because JudgeLiterals then places each
 * finding through LiteralAt and cuts a literal's bytes through Written. The result keeps offsets
 * rather than the text, so Written must be given the very text that was analysed.
 */
#include "lsp/ScriptAnalysis.h"

#include <algorithm>
#include <utility>

#include "codepage/MisreadUtf8.h"
#include "luasource/ScriptFindings.h"

namespace lsp {

namespace {

Severity LevelOf(const luasource::Finding& finding) {
    return finding.Level == luasource::Severity::Error ? Severity::Error : Severity::Warning;
}

// Each literal's state, from the findings about it: the list says what the
// literal needs, the state which of our rewrites may still touch it.
void JudgeLiterals(ScriptAnalysis& result, std::string_view text, const std::vector<luasource::Finding>& findings) {
    const auto& literals = result.Script.Literals;
    result.States.assign(literals.size(), LiteralState::Clean);
    for (std::size_t i = 0; i < literals.size(); ++i)
        if (literals[i].Faulty) result.States[i] = LiteralState::Error;
    for (const luasource::Finding& finding : findings) {
        // A finding outside every literal gives literals.size() and changes no state. Error is
        // final; among the other states the last finding about a literal decides.
        const std::size_t i = result.LiteralAt(finding.Where.Offset);
        if (i == literals.size() || result.States[i] == LiteralState::Error) continue;
        if (finding.Kind == luasource::FindingKind::NeedsEscape) {
            result.States[i] = LiteralState::NeedsEscape;
        } else if (finding.Kind == luasource::FindingKind::WrongEncoding && finding.Level == luasource::Severity::Error) {
            result.States[i] = LiteralState::Error;  // U+FFFD: what the literal held is lost
        } else if (finding.Kind == luasource::FindingKind::WrongEncoding) {
            result.States[i] = LiteralState::WrongEncoding;
            // With no UTF-8 reading the state stays WrongEncoding and RepairedText gets no entry
            // for this index.
            if (auto repaired = codepage::ReadAsUtf8(result.Written(text, i), codepage::Encoding::Utf8))
                result.RepairedText[i] = std::move(repaired->Text);
        }
    }
}

}  // namespace

std::string_view ScriptAnalysis::Written(std::string_view text, std::size_t literal) const {
    const luasource::Literal& l = Script.Literals[literal];
    return text.substr(l.Begin.Offset, l.End.Offset - l.Begin.Offset);
}

std::size_t ScriptAnalysis::LiteralAt(std::size_t offset) const {
    const auto& literals = Script.Literals;
    // Needs the literals sorted by start and not overlapping: the last one that starts at or
    // before the offset is then the sole candidate. With literals at [4, 9) and [12, 20), offset 8
    // gives 0, while 10 falls in the gap and gives 2, the size.
    const auto after = std::upper_bound(literals.begin(), literals.end(), offset,
                                        [](std::size_t at, const luasource::Literal& l) { return at < l.Begin.Offset; });
    if (after == literals.begin()) return literals.size();
    const auto literal = std::prev(after);
    return offset < literal->End.Offset ? static_cast<std::size_t>(literal - literals.begin()) : literals.size();
}

ScriptAnalysis AnalyseScript(std::string_view text, const Settings& settings) {
    ScriptAnalysis result;
    result.MadeWith = settings;
    const luasource::ScriptOptions options{
        .Encodings = {.From = codepage::Encoding::Utf8, .To = codepage::Encoding::Utf8, .Strings = settings.Strings},
        .Mode = luasource::ScriptMode::Encode,
        .Version = settings.LuaVersion};
    luasource::ScriptRead read = luasource::ReadScript(text, options);
    // Only View is moved from; List stays whole for the two passes below.
    result.Script = std::move(read.View);
    const std::vector<luasource::Finding>& findings = read.List;
    for (const luasource::Finding& finding : findings)
        result.Diagnostics.push_back(
            {finding.Where.Offset, finding.End.Offset, LevelOf(finding), luasource::CodeOf(finding.Kind), finding.Message});
    JudgeLiterals(result, text, findings);
    return result;
}

}  // namespace lsp
