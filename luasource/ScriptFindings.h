// ScriptFindings: every finding of a Lua script with its code, severity, range and fix, for the filter and the editor alike.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "luasource/Finding.h"
#include "luasource/ScriptLiterals.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// The one list that the filter's check prints and the editor server shows,
// in the order of the script, made from a reading of the script with the
// same options (the Mode aside). Over what the rewrite finds, it judges each
// literal whole:
// - a literal with a fault is said only by its fault: no rewrite touches it;
// - a literal whose characters are UTF-8 read as windows-1251 is one
//   WrongEncoding finding over the literal, fixed by reading it as UTF-8 and
//   escaping that, in place of NeedsEscape;
// - each U+FFFD, which an editor leaves where it could not read the text, is
//   one WrongEncoding error, said in place of anything else about that
//   character, and its literal is left as it is;
// - in a UTF-8 script, a comment that is UTF-8 read as windows-1251 (once or
//   more) is a DoubleEncoding finding, one that may be read either way
//   where others are misread an AmbiguousEncoding one, as the repair tells them.
// A NeedsEscape finding covers the whole literal, its delimiters included;
// its message names the first character that escaping changes, and its fix is
// the literal escaped.
std::vector<Finding> FindingsOf(std::string_view script, const ScriptLiterals& view, const ScriptOptions& options);

// A whole script read (without the decoding, which a check does not need) and judged as FindingsOf says.
std::vector<Finding> CheckScript(std::string_view script, const ScriptOptions& options);

// Whether the list of a script may hold a finding that the streaming
// rewriter's check does not tell (a U+FFFD outside literals and code, text
// that looks misread as windows-1251 in a comment, a keep
// comment, which pieces fed one by one do not honour; a decimal escape too
// large for a byte the rewriter itself says it saw): only then must a script
// that the streaming check passes whole be read again with CheckScript. A
// cheap look at the bytes, which may say yes where there is nothing (the
// words in a string), never no where there is something. Asked of each piece of a script in turn,
// each piece must repeat the last MoreThanStreamedOverlap bytes of the one before.
bool MayHoldMoreThanStreamed(std::string_view script, const ScriptOptions& options);
inline constexpr std::size_t MoreThanStreamedOverlap = 16;

}  // namespace luasource
