// Hover: a string literal's value as the host will see it, read in the strings encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/ScriptAnalysis.h"

namespace lsp {

struct HoverText {
    std::size_t Begin = 0;  // the literal's bytes
    std::size_t End = 0;
    std::string Value;    // shown as text, valid UTF-8
    std::string Escaped;  // what the filter writes for a literal that still needs it, else empty
};

// For a literal whose value holds a byte beyond ASCII, read in the strings
// encoding the analysis was made with; elsewhere nothing.
std::optional<HoverText> HoverAt(const ScriptAnalysis& analysis, std::string_view text, std::size_t offset);

// As Markdown: the texts in fenced code blocks, so that *, _ and \ in them show as they are.
std::string HoverMarkdown(const HoverText& hover);
std::string HoverPlainText(const HoverText& hover);

}  // namespace lsp
