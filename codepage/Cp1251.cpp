#include "codepage/Cp1251.h"

#include <algorithm>

#include "codepage/internal/Cp1251Table.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8ToCp1251Converter.h"

namespace codepage {

char16_t Cp1251ToUnicode(unsigned char byte) { return detail::ToUnicode(byte); }

int Cp1251FromUnicode(char32_t code) { return detail::FromUnicode(code); }

namespace {

// Characters that a terminal or an editor would not show as one glyph of
// their own: controls, and the marks that break lines, join or hide text, or
// turn its direction (which could make the rest of the message read wrongly).
bool ShowsAsItself(char32_t code) {
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0xAD || IsSurrogate(code)) return false;
    if (code >= 0x200B && code <= 0x200F) return false;
    if (code >= 0x2028 && code <= 0x202E) return false;
    if (code >= 0x2060 && code <= 0x206F) return false;
    return code != 0xFEFF && (code < 0xFFF9 || code > 0xFFFB) && code <= 0x10FFFF;
}

}  // namespace

std::string CharacterName(char32_t code, Encoding shownIn) {
    const int byte = detail::FromUnicode(code);
    if (!ShowsAsItself(code) || (shownIn == Encoding::Cp1251 && byte < 0)) return CodeName(code);
    std::string name = "'";
    if (shownIn == Encoding::Utf8)
        AppendUtf8(name, code);
    else
        name += static_cast<char>(byte);
    return name + "' (" + CodeName(code) + ")";
}

std::u16string Cp1251ToUtf16(std::string_view ansi) {
    std::u16string text;
    text.reserve(ansi.size());
    for (char c : ansi) text += detail::ToUnicode(static_cast<unsigned char>(c));
    return text;
}

void AppendCp1251AsUtf8(std::string& utf8, std::string_view ansi) {
    const std::size_t start = utf8.size();
    utf8.resize(start + 3 * ansi.size());  // no character of the code page needs more
    char* const first = utf8.data() + start;
    char* out = first;
    for (char c : ansi) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            *out++ = c;
        else
            out += EncodeUtf8(detail::ToUnicode(byte), out);
    }
    utf8.resize(start + static_cast<std::size_t>(out - first));
}

std::string Cp1251ToUtf8(std::string_view ansi) {
    std::string utf8;
    AppendCp1251AsUtf8(utf8, ansi);
    return utf8;
}

namespace {

constexpr char32_t ParagraphSeparator = 0x2029;
constexpr char32_t LineSeparator = 0x2028;

}  // namespace

std::string Utf16ToCp1251(std::u16string_view text) { return Utf16ToCp1251(text, LineBreaks::CrLf); }

std::string Utf16ToCp1251(std::u16string_view text, LineBreaks breaks) {
    std::string ansi;
    ansi.reserve(text.size());
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = NextUtf16(text, i);
        ++column;
        if (breaks == LineBreaks::Separators && (code == ParagraphSeparator || code == LineSeparator)) {
            ansi += "\r\n";
            ++line;
            column = 0;
            continue;
        }
        if (IsSurrogate(code)) throw TextFault::At(UnpairedSurrogate(code), {line, column});
        const int byte = detail::FromUnicode(code);
        if (byte < 0) throw TextFault::At(NoWindows1251Form(code, Encoding::Cp1251), {line, column});
        ansi += static_cast<char>(byte);
        if (code == '\n') {
            ++line;
            column = 0;
        }
    }
    return ansi;
}

// Each byte is given the room of its widest form, so the loop needs no check
// of the room left; a CR's room covers the LF that may follow it, whichever
// side of the piece's end that LF lies.
Utf16Piece Cp1251ToUtf16(std::string_view ansi, LineBreaks breaks, char16_t* const first, std::size_t room) {
    const std::size_t take = std::min(ansi.size(), breaks == LineBreaks::CrLf ? room / 2 : room);
    char16_t* out = first;
    std::size_t i = 0;
    for (; i < take; ++i) {
        const char c = ansi[i];
        if (c != '\r' && c != '\n') {
            *out++ = detail::ToUnicode(static_cast<unsigned char>(c));
            continue;
        }
        if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') ++i;
        if (breaks == LineBreaks::CrLf) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = static_cast<char16_t>(ParagraphSeparator);
        }
    }
    return {i, static_cast<std::size_t>(out - first)};
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string ansi;
    Utf8ToCp1251Converter converter;
    converter.Feed(text, ansi);
    converter.Finish();
    return ansi;
}

}  // namespace codepage
