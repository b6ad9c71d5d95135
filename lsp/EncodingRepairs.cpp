/*
 * Runs the encoding repair over the whole text and turns its findings into edits. Each fix goes
 * into the whole-file action, and those outside literals also become quick fixes for matching
 * diagnostics.
 */
#include "lsp/EncodingRepairs.h"

#include <optional>

#include "luasource/EncodingRepair.h"

namespace lsp {

namespace {

using luasource::FindingKind;

luasource::RepairedText Repaired(std::string_view text) {
    return luasource::RepairEncoding(text, luasource::RepairScope::LuaScript, codepage::Encoding::Utf8);
}

bool InLiteral(const ScriptAnalysis& analysis, std::size_t offset) {
    return analysis.LiteralAt(offset) < analysis.Script.Literals.size();
}


}  // namespace

void AddRepairActions(const ScriptAnalysis& analysis, std::string_view text, const ActionRequest& request,
                      std::vector<CodeAction>& actions) {
    const bool quickFixes = KindWanted(ActionKind::QuickFix, request.Only);
    const bool wholeFile = KindWanted(ActionKind::RepairEncoding, request.Only);
    // Leaves early to spare a repair of the whole text that no action would use.
    if (!quickFixes && !wholeFile) return;
    const luasource::RepairedText repaired = Repaired(text);
    std::vector<TextEdit> all;
    for (const luasource::Finding& finding : repaired.Findings) {
        if (!finding.Fix) continue;
        const TextEdit edit{finding.Fix->Begin.Offset, finding.Fix->End.Offset, finding.Fix->Text};
        all.push_back(edit);
        // Misread literals get their quick fix from ActionList, so a second one here would repeat
        // it. The edit is already in the whole-file list by now.
        if (!quickFixes || InLiteral(analysis, finding.Where.Offset)) continue;
        for (std::size_t i = 0; i < request.Context.size(); ++i) {
            const ContextDiagnostic& diagnostic = request.Context[i];
            // Code and start must both match, so a diagnostic whose text has moved since gets no
            // fix.
            if (diagnostic.Code != luasource::CodeOf(finding.Kind) || diagnostic.Begin != finding.Where.Offset) continue;
            actions.push_back({"Read this text as UTF-8", ActionKind::QuickFix, {edit}, true, i});
        }
    }
    if (wholeFile && !all.empty())
        actions.push_back({"Repair the file's encoding (UTF-8 read as windows-1251)", ActionKind::RepairEncoding,
                           std::move(all), false, {}});
}

}  // namespace lsp
