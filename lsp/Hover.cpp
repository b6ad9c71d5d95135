/*
 * Finds the literal under a byte offset and gathers its range, its readable value and, where the
 * script is written otherwise, its escaped form; the two renderers then need only that result, not
 * the analysis. An empty Escaped tells both of them to leave out the heading and the second text.
 */
#include "lsp/Hover.h"

#include <algorithm>

#include "codepage/Ascii.h"
#include "lsp/LiteralText.h"

namespace lsp {

namespace {

// A fence longer than any run of backticks in the text, so that none of them ends the block.
std::string FenceFor(std::string_view text) {
    std::size_t longest = 0;
    for (std::size_t run = 0; char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // Three backticks are the least Markdown takes as a fence; a text with a run of four gets
    // five.
    return std::string(std::max<std::size_t>(3, longest + 1), '`');
}

std::string CodeBlock(std::string_view language, std::string_view text) {
    const std::string fence = FenceFor(text);
    return fence + std::string(language) + "\n" + std::string(text) + "\n" + fence;
}

constexpr std::string_view EscapedHeading = "vornelik-encode --lua writes:";

}  // namespace

std::optional<HoverText> HoverAt(const ScriptAnalysis& analysis, std::string_view text, std::size_t offset) {
    const codepage::Encoding strings = analysis.MadeWith.Strings;
    const std::size_t literal = analysis.LiteralAt(offset);
    // For an offset in no literal LiteralAt gives the number of literals, which is no index into
    // States, so that test must come first.
    if (literal == analysis.Script.Literals.size() || analysis.States[literal] == LiteralState::Error) return std::nullopt;
    const luasource::Literal& l = analysis.Script.Literals[literal];
    if (codepage::IsAscii(l.Value)) return std::nullopt;
    HoverText hover{l.Begin.Offset, l.End.Offset, ShownValue(l.Value, strings, ShownLines::Kept), {}};
    if (l.Escaped != analysis.Written(text, literal)) hover.Escaped = l.Escaped;
    return hover;
}

std::string HoverMarkdown(const HoverText& hover) {
    std::string markdown = CodeBlock("text", hover.Value);
    if (!hover.Escaped.empty()) markdown += "\n\n" + std::string(EscapedHeading) + "\n\n" + CodeBlock("lua", hover.Escaped);
    return markdown;
}

std::string HoverPlainText(const HoverText& hover) {
    if (hover.Escaped.empty()) return hover.Value;
    return hover.Value + "\n\n" + std::string(EscapedHeading) + "\n" + hover.Escaped;
}

}  // namespace lsp
