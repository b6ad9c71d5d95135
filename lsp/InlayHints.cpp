/*
 * Walks the literals in source order and places a label just after each one in the range whose
 * value gets bytes beyond ASCII from escapes.
 */
#include "lsp/InlayHints.h"

#include "lsp/LiteralText.h"

namespace lsp {

std::vector<InlayHint> InlayHints(const ScriptAnalysis& analysis, std::string_view text, ByteRange range) {
    const codepage::Encoding strings = analysis.MadeWith.Strings;
    std::vector<InlayHint> hints;
    const auto& literals = analysis.Script.Literals;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const luasource::Literal& literal = literals[i];
        if (!range.Touches(literal) || analysis.States[i] == LiteralState::Error) continue;
        if (!HoldsEscapedNonAscii(analysis.Written(text, i), literal.Value, strings)) continue;
        // The cut comes after the value is made readable, so an escape such as \152 counts as four
        // characters.
        hints.push_back({literal.End.Offset, CutAfter(ShownValue(literal.Value, strings, ShownLines::Escaped), HintCharacters)});
    }
    return hints;
}

}  // namespace lsp
