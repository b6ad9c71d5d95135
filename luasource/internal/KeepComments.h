// KeepComments: the literals that a script's keep comments ask to be left as written.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "luasource/Finding.h"
#include "luasource/LuaVersion.h"
#include "luasource/ScriptRewriter.h"

namespace luasource {

// A line that ends in the short comment "-- vornelik: keep" keeps the
// literals that end on it (a literal over several lines is kept by a comment
// on its last line, where a comment can follow it). "-- vornelik: keep
// begin" and "-- vornelik: keep end", each alone on its line (spaces aside),
// keep every literal that ends between them. A begin without its end keeps
// to the end of the script, as what is kept can always be escaped later and
// an escape cannot be taken back; it is told, as is an end without a begin.
// The words count only as a short comment: not inside a string, not in a
// long comment.
struct Keeps {
    std::vector<std::size_t> Literals;  // the offsets where kept literals begin, in order
    std::vector<Finding> Unmatched;     // UnmatchedKeep, with its place, level and end
};

inline constexpr std::string_view KeepWords = KeepCommentWords;

// utf8: columns count characters, as the script's encoding says; version:
// the Lua whose escapes decide where each literal ends.
Keeps FindKeeps(std::string_view script, bool utf8, LuaVersion version);

}  // namespace luasource
