// Finding: something a rewrite or the literal view finds in a script that does not stop the work, with its place.
#pragma once

#include <cstddef>
#include <string>

#include "codepage/TextPlace.h"

namespace luasource {

enum class FindingKind {
    NeedsEscape,     // a literal that the escaping rewrite changes: at its first such character
    NonAsciiInCode,  // a character beyond ASCII outside strings and comments
    ByteOrderMark,   // the script starts with EF BB BF
    NoForm,          // a character with no form in the encoding it must be written in
    InvalidUtf8,     // bytes that are not UTF-8 in a script read as UTF-8
    Syntax,          // what every Lua rejects in a literal (unfinished, an escape over 255), or a long comment left open
};

// A byte of the script: its offset from the start, and its line and column
// (from 1) as Lua counts lines (LF, CR, CR LF and LF CR each end one) and as
// the script's encoding counts columns (characters in UTF-8, bytes otherwise).
struct SourcePlace : codepage::TextPlace {
    std::size_t Offset = 0;
};

// A problem in Check mode, a warning in Encode mode, a diagnostic in an editor.
struct Finding {
    FindingKind Kind = FindingKind::Syntax;
    SourcePlace Where;
    std::size_t Length = 0;  // bytes of the script it covers, from Where
    std::string Message;     // the words the filter prints for it, without the place
    // Past the fault that stops the rewriter in the same literal, so the
    // filter never tells it: each further character with no form, which only
    // the literal view finds.
    bool BeyondStop = false;
};

}  // namespace luasource
