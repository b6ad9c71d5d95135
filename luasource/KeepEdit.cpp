#include "luasource/KeepEdit.h"

#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/SourcePlaces.h"

namespace luasource {

std::optional<Replacement> KeepEdit(std::string_view script, const ScriptLiterals& view, std::size_t literal, bool utf8) {
    const std::vector<Literal>& literals = view.Literals;
    if (literal >= literals.size() || literals[literal].Kept || !literals[literal].LineTakesComment) return std::nullopt;
    // Past every literal that opens on the same line, each of which closes on it, as the line takes a comment.
    SourcePlace after = literals[literal].End;
    for (std::size_t next = literal + 1; next < literals.size() && literals[next].Begin.Line == after.Line; ++next)
        after = literals[next].End;
    std::size_t lineEnd = after.Offset;
    while (lineEnd < script.size() && !IsLineBreak(script[lineEnd])) ++lineEnd;
    const SourcePlace end = Advance(after, script.substr(after.Offset, lineEnd - after.Offset), utf8);
    return Replacement{end, end, " -- vornelik: keep"};
}

}  // namespace luasource
