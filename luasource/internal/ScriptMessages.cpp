#include "luasource/internal/ScriptMessages.h"

#include "codepage/Cp1251.h"

namespace luasource {

std::string UnfinishedToken(const char* kind) { return std::string("unfinished ") + kind; }

std::string DecimalEscapeTooLarge() { return "decimal escape too large"; }

std::string InvalidEscape(char32_t code, codepage::Encoding shownIn) {
    return "invalid escape sequence: '\\' before " + codepage::CharacterName(code, shownIn);
}

std::string ByteOrderMarkNote() { return "byte-order mark (Lua 5.1 cannot load a script that starts with one)"; }

std::string NonAsciiInCode(char32_t code, codepage::Encoding shownIn) {
    return "non-ASCII character " + codepage::CharacterName(code, shownIn) + " outside strings and comments";
}

std::string WouldBeEscaped(char32_t code, codepage::Encoding shownIn) {
    return codepage::CharacterName(code, shownIn) + " in a string literal would be escaped";
}

std::string ReadAsText(std::string_view lua, std::string_view escape) {
    return std::string(lua) + " reads " + std::string(escape) + " as the text " + std::string(escape.substr(1));
}

std::string RefusedEscape(std::string_view lua, std::string_view escape, std::string_view why) {
    return std::string(lua) + " refuses " + std::string(escape) + ": " + std::string(why);
}

}  // namespace luasource
