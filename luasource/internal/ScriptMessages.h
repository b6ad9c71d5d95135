// ScriptMessages: the words of each finding and each syntax fault in a Lua script.
#pragma once

#include <string>
#include <string_view>

#include "codepage/Encoding.h"

namespace luasource {

// Each message names a character as it is written in the encoding the
// message is read in (the script's output encoding), beside its code. The
// faults of the text itself (bytes that are no UTF-8, a character with no
// form) are codepage's words: see TextFault.h.

// "unfinished long string": kind is "string", "long string" or "long comment".
std::string UnfinishedToken(const char* kind);
std::string DecimalEscapeTooLarge();
// A backslash before a character that must itself be escaped.
std::string InvalidEscape(char32_t code, codepage::Encoding shownIn);
std::string ByteOrderMarkNote();
std::string NonAsciiInCode(char32_t code, codepage::Encoding shownIn);
std::string WouldBeEscaped(char32_t code, codepage::Encoding shownIn);
// "Lua 5.1 reads \xCF as the text xCF": escape is ASCII, as every escape
// that one Lua has and another lacks is.
std::string ReadAsText(std::string_view lua, std::string_view escape);
// "Lua 5.4 refuses \q: invalid escape sequence", why in that Lua's own words.
std::string RefusedEscape(std::string_view lua, std::string_view escape, std::string_view why);

}  // namespace luasource
