// EncodingRepairs: the repair of what editors broke, as the server shows it: a diagnostic and a quick fix for each misread comment, and the whole file put right.
#pragma once

#include <string_view>
#include <vector>

#include "lsp/CodeActions.h"
#include "lsp/ScriptAnalysis.h"

namespace lsp {

namespace ActionKind {
inline constexpr std::string_view RepairEncoding = "source.vornelik.repairEncoding";
}  // namespace ActionKind

// The editor's text is always Unicode: a line it read in the wrong encoding
// is UTF-8 misread as windows-1251 by the time the server sees it, whatever
// the file holds. The diagnostics of such text are luasource's list; these
// are the quick fix for each misread comment in the request's context, and
// the source action that puts every run of the file right, strings and
// comments alike.
void AddRepairActions(const ScriptAnalysis& analysis, std::string_view text, const ActionRequest& request,
                      std::vector<CodeAction>& actions);

}  // namespace lsp
