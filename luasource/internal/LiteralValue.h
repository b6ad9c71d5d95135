// LiteralValue: the bytes a Lua string literal holds when the script runs.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Encoding.h"
#include "luasource/LuaVersion.h"
#include "luasource/internal/LuaEscapes.h"

namespace luasource {

// A part of the literal's text, as offsets into it.
struct TextSpan {
    std::size_t Offset = 0;
    std::size_t Length = 0;
};

struct LiteralValueRead {
    std::string Bytes;  // in the Strings encoding
    // Decimal escapes past a byte (\256 and up), which every Lua rejects.
    std::vector<TextSpan> TooLarge;
    // Escapes that this Lua refuses (\q from 5.2 on, \x without two hex
    // digits, \u{} past its largest code), with the reason in its words.
    // A backslash before a character beyond ASCII or a control byte is the
    // rewrites' to refuse, and is not among them.
    struct Refusal {
        TextSpan Escape;
        std::string Reason;
    };
    std::vector<Refusal> Refused;
};

// An escape of a quoted literal as the lexer read it, kept until the
// literal ends: its Text is the literal's own again, from Offset. A decimal
// escape of one byte, which every Lua reads alike, is read again from the
// text instead: it need not be held.
struct HeldEscape {
    std::size_t Offset = 0;  // from the literal's start
    std::size_t Size = 0;
    LuaEscape Read;  // with no Text, which was valid only while it was lexed
};

// 'text' is the literal as written in the From encoding, its delimiters
// included (the close may be missing), and 'escapes' are those the lexer
// read in it, in order, as the given Lua reads them: in 5.1, \x, \z and \u{}
// are text. A character with no form in Strings, or bytes that are not
// UTF-8, are left out: the rewrites report them.
LiteralValueRead ReadLiteralValue(std::string_view text, std::size_t openSize, std::size_t closeSize,
                                  std::span<const HeldEscape> escapes, codepage::Encoding from,
                                  codepage::Encoding strings, LuaVersion version);

}  // namespace luasource
