// ScriptOptions: how a Lua script is rewritten (its encodings and the mode), and what a rewrite finds in it.
#pragma once

#include <cstddef>
#include <string>

#include "codepage/Encoding.h"
#include "codepage/TextPlace.h"

namespace luasource {

enum class ScriptMode { Encode, Decode, Check };

struct ScriptOptions {
    // How the script is stored, how it is written, what its strings hold when it runs.
    codepage::Encodings Encodings;
    ScriptMode Mode = ScriptMode::Encode;
};

enum class FindingKind {
    NeedsEscape,     // a literal that the escaping rewrite changes: at its first such character
    NonAsciiInCode,  // a character beyond ASCII outside strings and comments
    ByteOrderMark,   // the script starts with EF BB BF
    NoForm,          // a character with no form in the encoding it must be written in
    InvalidUtf8,     // bytes that are not UTF-8 in a script read as UTF-8
    Syntax,          // what every Lua rejects in a literal (unfinished, an escape over 255), or a long comment left open
};

// Something worth telling that does not stop the work: a problem in Check
// mode, a warning in Encode mode.
struct Finding {
    codepage::TextPlace Where;
    std::string Message;
    FindingKind Kind = FindingKind::NeedsEscape;
    std::size_t Offset = 0;  // of Where, from the start of the script
    std::size_t Length = 0;  // bytes of the script it covers
};

}  // namespace luasource
