// ScriptLiterals: a whole Lua script in memory, read as its string literals and findings, each with its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "luasource/Finding.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

enum class LiteralKind { Quoted, LongBracket };

struct Literal {
    LiteralKind Kind = LiteralKind::Quoted;
    std::string Open;   // the opening delimiter as written: " or ' or [==[
    std::string Close;  // the closing one; empty when the literal never ends
    SourcePlace Begin;  // the first byte of the opening delimiter
    SourcePlace End;    // one past the last byte of the closing delimiter
    // The bytes the string holds when the script runs, in the Strings encoding.
    std::string Value;
    // The literal's text, delimiters included, as the streaming rewriter
    // writes it in the To encoding in Encode mode and in Decode mode: each put
    // in place of the literal gives that mode's output. NeedsEscape is whether
    // the escaping rewrite changes more than the encoding.
    bool NeedsEscape = false;
    std::string Escaped;
    std::string Decoded;
    // A fault inside it (a character with no form, invalid UTF-8, an invalid
    // escape, an escape over 255, no end on its line): a rewrite that stops at
    // such a fault leaves the literal as written (Escaped or Decoded are then
    // its bytes as they stand); one that does not writes it as the filter does.
    // An escape that only the host's version refuses (\q from Lua 5.2 on) is a
    // finding but no fault: the rewriter writes the rest and leaves it to Lua.
    bool Faulty = false;
    // Named by a keep comment: written as it stands in every mode, with no finding.
    bool Kept = false;
    // Its last line ends in code, no comment after the literals on it (a
    // long one may close there): a keep comment can go at its end.
    bool LineTakesComment = false;
};

struct ScriptLiterals {
    std::vector<Literal> Literals;       // in the order of the script
    std::vector<Finding> Findings;  // in the order of the script
};

// Never throws for a fault of the script: each becomes a finding and the
// reading goes on (after a quoted string left unfinished at the end of its
// line, with the next line). Where the streaming rewriter with the same
// options (the Mode aside) gets through the whole script (its Rewrite, which
// honours keep comments as this does), putting each literal's Escaped (or
// Decoded) in place of its bytes, and transcoding the rest, gives exactly what
// it writes in Encode (or Decode) mode, a kept literal being its bytes as they
// stand; the findings are those of its Check mode, and where it stops, its
// fault is the first fault found here. These are the rewrite's findings; the
// list that is reported is made from them as ReadScript says (ScriptFindings.h).
ScriptLiterals ReadLiterals(std::string_view script, const ScriptOptions& options);

}  // namespace luasource
