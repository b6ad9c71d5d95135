// ScriptLiterals: a whole Lua script in memory, read as its string literals and findings, each with its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Encoding.h"

namespace luasource {

// A byte of the script: its offset from the start, and its line and column
// (from 1) as Lua counts lines (LF, CR, CR LF and LF CR each end one) and as
// the script's encoding counts columns (characters in UTF-8, bytes otherwise).
struct SourcePlace {
    std::size_t Offset = 0;
    std::size_t Line = 1;
    std::size_t Column = 1;
};

enum class LiteralKind { Quoted, LongBracket };

struct Literal {
    LiteralKind Kind = LiteralKind::Quoted;
    std::string Open;   // the opening delimiter as written: " or ' or [==[
    std::string Close;  // the closing one; empty when the literal never ends
    SourcePlace Begin;  // the first byte of the opening delimiter
    SourcePlace End;    // one past the last byte of the closing delimiter
    // The bytes the string holds when the script runs, in the Strings encoding.
    std::string Value;
    // The literal's text, delimiters included, as the escaping rewrite and the
    // decoding rewrite write it in the To encoding; NeedsEscape is whether the
    // first differs from the text as written (transcoding aside).
    bool NeedsEscape = false;
    std::string Escaped;
    std::string Decoded;
    // A fault inside it (a character with no form, invalid UTF-8, a syntax
    // fault): neither rewrite can be trusted, and both leave it as written.
    bool Faulty = false;
};

enum class FindingKind {
    NeedsEscape,     // a literal that the escaping rewrite changes: at its first such character
    NonAsciiInCode,  // a character beyond ASCII outside strings and comments
    ByteOrderMark,   // the script starts with EF BB BF
    NoForm,          // a character in a literal with no form in the Strings encoding
    InvalidUtf8,     // bytes that are not UTF-8 in a script read as UTF-8
    Syntax,          // what every Lua rejects in a literal: unfinished, an escape over 255
};

struct ScriptFinding {
    FindingKind Kind = FindingKind::Syntax;
    SourcePlace Where;
    std::size_t Length = 0;  // bytes of the script the finding covers, from Where
    std::string Message;     // the words the filter prints for it, without the place
};

struct ScriptOptions;

struct ScriptLiterals {
    std::vector<Literal> Literals;       // in the order of the script
    std::vector<ScriptFinding> Findings;  // in the order of the script
};

// Never throws for a fault of the script: each becomes a finding and the
// reading goes on (after a quoted string left unfinished at the end of its
// line, with the next line). For a script with no fault, putting each
// literal's Escaped (or Decoded) in place of its bytes gives exactly what the
// streaming rewriter writes in Encode (or Decode) mode with the same options.
ScriptLiterals ReadLiterals(std::string_view script, const ScriptOptions& options);

}  // namespace luasource
