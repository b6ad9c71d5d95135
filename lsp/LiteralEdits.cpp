/*
 * Turns the rewritten forms kept with each literal into edits of the text. The public functions
 * differ in the form they choose and in whether they take one literal or those touching a range;
 * EditOf decides for each literal. Offsets refer to the text before any edit, which must be the
 * text the analysis was made from.
 */
#include "lsp/LiteralEdits.h"

namespace lsp {

namespace {

using Rewritten = const std::string luasource::Literal::*;

// Gives one edit at most. The index must be that of a literal: LiteralAt's result for "none" would
// read past the end of States.
std::vector<TextEdit> EditOf(const ScriptAnalysis& analysis, std::string_view text, std::size_t literal, Rewritten rewritten) {
    if (analysis.States[literal] == LiteralState::Error) return {};
    const luasource::Literal& l = analysis.Script.Literals[literal];
    const std::string& newText = l.*rewritten;
    if (newText == analysis.Written(text, literal)) return {};
    return {TextEdit{l.Begin.Offset, l.End.Offset, newText}};
}

std::vector<TextEdit> EditsOf(const ScriptAnalysis& analysis, std::string_view text, ByteRange range, Rewritten rewritten) {
    std::vector<TextEdit> edits;
    for (std::size_t i = 0; i < analysis.Script.Literals.size(); ++i) {
        // Meeting is enough, so an empty range at a literal's edge, such as a cursor just after
        // the closing quote, still selects it.
        if (!range.Touches(analysis.Script.Literals[i])) continue;
        for (TextEdit& edit : EditOf(analysis, text, i, rewritten)) edits.push_back(std::move(edit));
    }
    return edits;
}

}  // namespace

std::vector<TextEdit> EscapeEdits(const ScriptAnalysis& analysis, std::string_view text, ByteRange range) {
    return EditsOf(analysis, text, range, &luasource::Literal::Escaped);
}

std::vector<TextEdit> DecodeEdits(const ScriptAnalysis& analysis, std::string_view text, ByteRange range) {
    return EditsOf(analysis, text, range, &luasource::Literal::Decoded);
}

std::vector<TextEdit> EscapeEdit(const ScriptAnalysis& analysis, std::string_view text, std::size_t literal) {
    return EditOf(analysis, text, literal, &luasource::Literal::Escaped);
}

std::vector<TextEdit> DecodeEdit(const ScriptAnalysis& analysis, std::string_view text, std::size_t literal) {
    return EditOf(analysis, text, literal, &luasource::Literal::Decoded);
}

}  // namespace lsp
