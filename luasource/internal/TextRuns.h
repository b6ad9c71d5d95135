// TextRuns: where a script holds text beyond ASCII that an editor may have misread: its strings' and comments' text, line by line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace luasource {

// Bytes [Begin, End) of one line, from its first byte beyond ASCII to its
// last, inside one stretch of string or comment text (or of a plain text's
// line). An editor misreads whole lines, and ASCII reads the same in every
// encoding, so the ASCII between them goes along unchanged.
struct TextRun {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// The runs of a Lua script's string literals and comments, in order. Code is
// left out: whatever it holds beyond ASCII is no text to repair.
std::vector<TextRun> LuaTextRuns(std::string_view script);

// The runs of a plain text: one a line.
std::vector<TextRun> LineTextRuns(std::string_view text);

}  // namespace luasource
