/*
 * Builds the wording of findings and faults as plain strings, keeping no state, so each call
 * stands alone. Functions that take a character code leave its display to codepage and ask for
 * UTF-8, and the fixed wording is joined around that name. The escape messages instead quote text
 * handed in by the caller, who also supplies the name of the Lua version.
 */
#include "luasource/internal/ScriptMessages.h"

#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "codepage/Unicode.h"

namespace luasource {

std::string UnfinishedToken(const char* kind) { return std::string("unfinished ") + kind; }

std::string DecimalEscapeTooLarge() { return "decimal escape too large"; }

std::string InvalidEscape(char32_t code) {
    return "invalid escape sequence: '\\' before " + codepage::CharacterName(code, codepage::Encoding::Utf8);
}

std::string ByteOrderMarkNote() { return "byte-order mark (Lua 5.1 cannot load a script that starts with one)"; }

std::string NonAsciiInCode(char32_t code) {
    return "non-ASCII character " + codepage::CharacterName(code, codepage::Encoding::Utf8) + " outside strings and comments";
}

std::string WouldBeEscaped(char32_t code) {
    return codepage::CharacterName(code, codepage::Encoding::Utf8) + " in a string literal would be escaped";
}

std::string NoForm(char32_t code) { return codepage::NoWindows1251Form(code, codepage::Encoding::Utf8); }

std::string MisreadUtf8(const codepage::Utf8Reading& repaired) {
    std::string read;
    // Names each byte of the repaired character as windows-1251 would show it: U+041F is stored as
    // D0 9F, which gives U+0420 U+045F.
    for (std::size_t k = 0; k < repaired.FirstLength; ++k)
        read += codepage::CodeName(codepage::Cp1251ToUnicode(static_cast<unsigned char>(repaired.Text[repaired.First + k]))) + " ";
    return "UTF-8 read as windows-1251: " + read + "are the UTF-8 bytes of " + codepage::CodeName(repaired.FirstCode);
}

std::string ReplacementCharacterMessage() {
    return "U+FFFD: the editor could not read the file in the encoding it chose; reopen it in its own (windows-1251?)";
}

std::string ReadAsText(std::string_view lua, std::string_view escape) {
    // Dropping the backslash needs a non-empty escape, since substr(1) throws std::out_of_range on
    // an empty one.
    return std::string(lua) + " reads " + std::string(escape) + " as the text " + std::string(escape.substr(1));
}

std::string RefusedEscape(std::string_view lua, std::string_view escape, std::string_view why) {
    return std::string(lua) + " refuses " + std::string(escape) + ": " + std::string(why);
}

}  // namespace luasource
