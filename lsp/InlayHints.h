// InlayHints: the decoded value after each literal that holds escapes of bytes beyond ASCII.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/LiteralEdits.h"
#include "lsp/ScriptAnalysis.h"

namespace lsp {

// A hint's label stops after this many characters, with "…".
inline constexpr std::size_t HintCharacters = 40;

struct InlayHint {
    std::size_t At = 0;  // the offset just after the literal
    std::string Label;
    friend bool operator==(const InlayHint&, const InlayHint&) = default;
};

// Values read in the strings encoding the analysis was made with.
std::vector<InlayHint> InlayHints(const ScriptAnalysis& analysis, std::string_view text, ByteRange range);

}  // namespace lsp
