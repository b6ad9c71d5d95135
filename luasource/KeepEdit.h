// KeepEdit: the edit that keeps one literal of a script as written, with a keep comment after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "luasource/Finding.h"
#include "luasource/ScriptLiterals.h"

namespace luasource {

// " -- vornelik: keep" put at the end of the literal's last line. None where
// that line already ends in a short comment, which the words would only join
// (moving that comment would move lines, which a rewrite never does; the
// writer can put the words at its end), where the line ends inside a long
// comment or another literal, or where the literal is kept already: the
// reading that made the view tells (Literal::LineTakesComment). utf8:
// columns count characters, as the script's encoding says.
std::optional<Replacement> KeepEdit(std::string_view script, const ScriptLiterals& view, std::size_t literal, bool utf8);

}  // namespace luasource
