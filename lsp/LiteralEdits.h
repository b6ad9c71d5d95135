// LiteralEdits: the per-literal edits of the escaping and decoding rewrites, over the whole text or a range of it.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/ScriptAnalysis.h"

namespace lsp {

// Bytes [Begin, End) of the text replaced; LSP ranges are made from it at the edge.
struct TextEdit {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string NewText;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

struct ByteRange {
    std::size_t Begin = 0;
    std::size_t End = std::numeric_limits<std::size_t>::max();
    // A literal touches the range when they overlap or meet.
    bool Touches(const luasource::Literal& literal) const {
        return literal.Begin.Offset <= End && literal.End.Offset >= Begin;
    }
};

// One edit for each literal in the range that the rewrite changes, its text
// being the literal as the filter writes it; a literal with an error is left
// as it is. Small edits rather than the whole text, so that an editor keeps
// the cursor, folds and undo history of everything else.
std::vector<TextEdit> EscapeEdits(const ScriptAnalysis& analysis, std::string_view text, ByteRange range = {});
std::vector<TextEdit> DecodeEdits(const ScriptAnalysis& analysis, std::string_view text, ByteRange range = {});

// The one literal's edits, empty when the rewrite leaves it as it is.
std::vector<TextEdit> EscapeEdit(const ScriptAnalysis& analysis, std::string_view text, std::size_t literal);
std::vector<TextEdit> DecodeEdit(const ScriptAnalysis& analysis, std::string_view text, std::size_t literal);

}  // namespace lsp
