#include "luasource/KeepEdit.h"

#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/SourcePlaces.h"

namespace luasource {

namespace {

// Where the code after the last literal of a line stops being open to a
// comment of ours: the line's end, or npos where a comment already ends it
// (a short one, or a long one that does not close on the line).
std::size_t OpenLineEnd(std::string_view rest) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t dashes = rest.find("--", at);
        if (dashes == std::string_view::npos) return rest.size();
        std::size_t i = dashes + 2;
        if (i >= rest.size() || rest[i] != '[') return std::string_view::npos;
        std::size_t level = 0;
        for (++i; i < rest.size() && rest[i] == '='; ++i) ++level;
        if (i >= rest.size() || rest[i] != '[') return std::string_view::npos;
        std::string close(level + 2, '=');
        close.front() = close.back() = ']';
        const std::size_t closed = rest.find(close, i + 1);
        if (closed == std::string_view::npos) return std::string_view::npos;
        at = closed + close.size();
    }
}

}  // namespace

std::optional<Replacement> KeepEdit(std::string_view script, const ScriptLiterals& view, std::size_t literal, bool utf8) {
    const std::vector<Literal>& literals = view.Literals;
    if (literal >= literals.size() || literals[literal].Kept) return std::nullopt;
    // Past every literal that opens on the same line, each of which must close on it.
    SourcePlace after = literals[literal].End;
    for (std::size_t next = literal + 1; next < literals.size() && literals[next].Begin.Line == after.Line; ++next) {
        if (literals[next].End.Line != after.Line) return std::nullopt;
        after = literals[next].End;
    }
    std::size_t lineEnd = after.Offset;
    while (lineEnd < script.size() && !IsLineBreak(script[lineEnd])) ++lineEnd;
    const std::size_t open = OpenLineEnd(script.substr(after.Offset, lineEnd - after.Offset));
    if (open == std::string_view::npos) return std::nullopt;
    const SourcePlace end = Advance(after, script.substr(after.Offset, lineEnd - after.Offset), utf8);
    return Replacement{end, end, " -- vornelik: keep"};
}

}  // namespace luasource
