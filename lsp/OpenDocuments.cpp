/*
 * Keeps the analysis as a cache that a change of the text empties and the next request fills.
 */
#include "lsp/OpenDocuments.h"

namespace lsp {

void OpenDocument::Replace(std::size_t begin, std::size_t end, std::string_view text) {
    document_.Replace(begin, end, text);
    analysis_.reset();
}

void OpenDocument::ReplaceAll(std::string text) {
    document_ = TextDocument(std::move(text));
    analysis_.reset();
}

const ScriptAnalysis& OpenDocument::Analysis(const Settings& client) {
    const Settings settings = Layered(client, projectLayer_);
    // Comparing the settings at each call lets a new project layer take effect without a reset.
    if (!analysis_ || analysis_->MadeWith != settings) analysis_ = AnalyseScript(document_.Text(), settings);
    return *analysis_;
}

}  // namespace lsp
