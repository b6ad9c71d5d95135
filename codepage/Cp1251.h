// windows-1251 to and from Unicode, as UTF-16 (for the window) and UTF-8 (for the filter).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"
#include "codepage/TextFault.h"

namespace codepage {

// Every byte has a character: 0x98, empty in the code page, maps to U+0098.
char16_t Cp1251ToUnicode(unsigned char byte);
// The byte for a character, or -1 when the code page has none.
int Cp1251FromUnicode(char32_t code);

// How a message names a character, "'з' (U+0437)": as written in the
// encoding the message is read in, beside its code. Only the code where the
// character has no form there or would not show as itself (a control
// character, a mark that formats or breaks the text).
std::string CharacterName(char32_t code, Encoding shownIn);

std::u16string Cp1251ToUtf16(std::string_view ansi);
std::string Cp1251ToUtf8(std::string_view ansi);
// The same, appended to utf8; never fails, so a stream may call it per piece.
void AppendCp1251AsUtf8(std::string& utf8, std::string_view ansi);

// Throw TextFault for a character with no windows-1251 form (and, for
// UTF-16, an unpaired surrogate; for UTF-8, an invalid sequence).
std::string Utf16ToCp1251(std::u16string_view text);
std::string Utf8ToCp1251(std::string_view text);

// How a UTF-16 text breaks its lines. windows-1251 text breaks them with
// CR LF; a Windows edit control keeps that, while a Qt text document puts
// U+2029 between its paragraphs (and U+2028 inside one).
enum class LineBreaks { CrLf, Separators };

// The same, each separator read as CR LF when the text breaks its lines with
// them; lines are counted at LF and at the separators.
std::string Utf16ToCp1251(std::u16string_view text, LineBreaks breaks);

// Writes ansi at out as UTF-16, every line break in it (CR LF, a lone CR, a
// lone LF) in the given form, as far as room units hold it for certain, and
// says how many bytes it took and units it wrote. Utf16Room(ansi.size(),
// breaks) units hold it all; less room takes a piece of it, so that a long
// text can be written into a small buffer again and again. A CR LF is never
// split between two pieces, and room for two units always takes something.
struct Utf16Piece {
    std::size_t Taken;
    std::size_t Written;
};
Utf16Piece Cp1251ToUtf16(std::string_view ansi, LineBreaks breaks, char16_t* out, std::size_t room);
constexpr std::size_t Utf16Room(std::size_t ansiSize, LineBreaks breaks) {
    return breaks == LineBreaks::CrLf ? 2 * ansiSize : ansiSize;
}

}  // namespace codepage
