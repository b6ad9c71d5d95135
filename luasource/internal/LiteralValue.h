// LiteralValue: the bytes a Lua string literal holds when the script runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Encoding.h"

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
};

// 'text' is the literal as written in the From encoding, its delimiters
// included (the close may be missing). Escapes are read as Lua 5.4 reads
// them; \x, \z and \u{} mean what they mean there. A character with no form
// in Strings, or bytes that are not UTF-8, are left out: the rewrites report them.
LiteralValueRead ReadLiteralValue(std::string_view text, std::size_t openSize, std::size_t closeSize,
                                  codepage::Encoding from, codepage::Encoding strings);

}  // namespace luasource
