// Finding: something a rewrite or the literal view finds in a script that does not stop the work, with its place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/TextPlace.h"

namespace luasource {

enum class FindingKind {
    NeedsEscape,     // a literal that the escaping rewrite changes: at its first such character
    NonAsciiInCode,  // a character beyond ASCII outside strings and comments
    ByteOrderMark,   // the script starts with EF BB BF
    NoForm,          // a character with no form in the encoding it must be written in
    InvalidUtf8,     // bytes that are not UTF-8 in a script read as UTF-8
    Syntax,          // what every Lua rejects in a literal (unfinished, an escape over 255), or a long comment left open
    WrongEncoding,   // UTF-8 read as windows-1251, or U+FFFD left where an editor could not read the text
    UnknownEscape,   // an escape that the host's Lua reads otherwise than its writer likely meant (\xCF in 5.1)
    UnmatchedKeep,   // a keep begin without its end, or an end without its begin
    MixedEncoding,      // a run of text stored in the other encoding of a script that holds both
    DoubleEncoding,     // UTF-8 that an editor read as windows-1251 and saved, once or more
    ReplacedText,       // U+FFFD where an editor could not read windows-1251 as UTF-8: the text is lost
    AmbiguousEncoding,  // a run that the repair could read two ways, so it leaves it
};

enum class Severity { Error, Warning };

// The name a finding goes by wherever it is reported (the filter's lines,
// its reports for other tools, an editor's diagnostics), so that one can be
// looked up from the other. InvalidUtf8 shares WrongEncoding's: to a user
// both are text read in an encoding it is not in.
constexpr std::string_view CodeOf(FindingKind kind) {
    switch (kind) {
    case FindingKind::NeedsEscape: return "needs-escape";
    case FindingKind::NonAsciiInCode: return "code-non-ascii";
    case FindingKind::ByteOrderMark: return "byte-order-mark";
    case FindingKind::NoForm: return "no-form";
    case FindingKind::InvalidUtf8: return "wrong-encoding";
    case FindingKind::Syntax: return "syntax";
    case FindingKind::WrongEncoding: return "wrong-encoding";
    case FindingKind::UnknownEscape: return "unknown-escape";
    case FindingKind::UnmatchedKeep: return "unmatched-keep";
    case FindingKind::MixedEncoding: return "mixed-encoding";
    case FindingKind::DoubleEncoding: return "double-encoding";
    case FindingKind::ReplacedText: return "replaced-text";
    case FindingKind::AmbiguousEncoding: return "ambiguous-encoding";
    }
    return "syntax";
}

// A byte of the script: its offset from the start, and its line and column
// (from 1) as Lua counts lines (LF, CR, CR LF and LF CR each end one) and as
// the script's encoding counts columns (characters in UTF-8, bytes otherwise).
struct SourcePlace : codepage::TextPlace {
    std::size_t Offset = 0;
};

// Text that puts a finding right: these bytes of the script, from Begin to
// End, become Text (in the encoding the script is written in).
struct Replacement {
    SourcePlace Begin;
    SourcePlace End;
    std::string Text;
};

// A problem in Check mode, a warning in Encode mode, a diagnostic in an editor.
struct Finding {
    FindingKind Kind = FindingKind::Syntax;
    SourcePlace Where;
    std::size_t Length = 0;  // bytes of the script it covers, from Where
    std::string Message;     // the words the filter prints for it, without the place: always UTF-8
    // Past the fault that stops the rewriter in the same literal, so the
    // filter never tells it: each further character with no form, which only
    // the literal view finds.
    bool BeyondStop = false;
    Severity Level = Severity::Warning;
    SourcePlace End{};                 // one past the last byte it covers
    std::optional<Replacement> Fix{};  // where the finding has one
};

}  // namespace luasource
