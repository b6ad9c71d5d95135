// ScriptMessages: the words of each finding and each syntax fault in a Lua script.
#pragma once

#include <string>
#include <string_view>

#include "codepage/MisreadUtf8.h"

namespace luasource {

// Each message is UTF-8, whatever the script's encodings, since it goes to
// terminals, logs and reports that read UTF-8; it names a character as
// itself beside its code. The faults of the text itself (bytes that are no UTF-8, a character with no
// form) are codepage's words: see TextFault.h.

// "unfinished long string": kind is "string", "long string" or "long comment".
std::string UnfinishedToken(const char* kind);
std::string DecimalEscapeTooLarge();
// A backslash before a character that must itself be escaped.
std::string InvalidEscape(char32_t code);
std::string ByteOrderMarkNote();
std::string NonAsciiInCode(char32_t code);
std::string WouldBeEscaped(char32_t code);
// A character with no windows-1251 form, which a string bound for it cannot hold.
std::string NoForm(char32_t code);

// "UTF-8 read as windows-1251: U+0420 U+045F are the UTF-8 bytes of U+041F":
// the first character that reading the text as UTF-8 changes.
std::string MisreadUtf8(const codepage::Utf8Reading& repaired);
std::string ReplacementCharacterMessage();
// "Lua 5.1 reads \xCF as the text xCF": escape is ASCII, as every escape
// that one Lua has and another lacks is.
std::string ReadAsText(std::string_view lua, std::string_view escape);
// "Lua 5.4 refuses \q: invalid escape sequence", why in that Lua's own words.
std::string RefusedEscape(std::string_view lua, std::string_view escape, std::string_view why);

}  // namespace luasource
