#include "Cp1251.h"

#include <array>

#include "Cp1251Table.h"
#include "Utf8.h"
#include "Utf8ToCp1251Converter.h"

namespace codepage {

namespace {

struct Utf8Form {
    std::array<char, 3> Bytes;
    std::uint8_t Length;
};

// No character of the code page needs more than three UTF-8 bytes.
constexpr std::array<Utf8Form, 256> Utf8Forms = [] {
    std::array<Utf8Form, 256> forms{};
    for (int b = 0; b < 256; ++b) {
        const char16_t c = detail::ToUnicode(static_cast<unsigned char>(b));
        Utf8Form& form = forms[static_cast<std::size_t>(b)];
        if (c < 0x80)
            form = {{static_cast<char>(c), 0, 0}, 1};
        else if (c < 0x800)
            form = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
        else
            form = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))},
                    3};
    }
    return forms;
}();

}  // namespace

char16_t Cp1251ToUnicode(unsigned char byte) { return detail::ToUnicode(byte); }

std::u16string Cp1251ToUtf16(std::string_view ansi) {
    std::u16string text;
    text.reserve(ansi.size());
    for (char c : ansi) text += detail::ToUnicode(static_cast<unsigned char>(c));
    return text;
}

void AppendCp1251AsUtf8(std::string& utf8, std::string_view ansi) {
    const std::size_t start = utf8.size();
    utf8.resize(start + 3 * ansi.size());
    char* const first = utf8.data() + start;
    char* out = first;
    for (char c : ansi) {
        const Utf8Form& form = Utf8Forms[static_cast<unsigned char>(c)];
        out[0] = form.Bytes[0];
        out[1] = form.Bytes[1];
        out[2] = form.Bytes[2];
        out += form.Length;
    }
    utf8.resize(start + static_cast<std::size_t>(out - first));
}

std::string Cp1251ToUtf8(std::string_view ansi) {
    std::string utf8;
    AppendCp1251AsUtf8(utf8, ansi);
    return utf8;
}

std::string Utf16ToCp1251(std::u16string_view text) {
    std::string ansi;
    ansi.reserve(text.size());
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        ++column;
        if (code >= 0xD800 && code <= 0xDFFF) {
            const bool paired = code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                                text[i + 1] <= 0xDFFF;
            if (!paired) throw ConversionError::At("unpaired surrogate " + CodeName(code), line, column);
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        const int byte = detail::FromUnicode(code);
        if (byte < 0) throw ConversionError::At(CodeName(code) + " has no windows-1251 form", line, column);
        ansi += static_cast<char>(byte);
        if (code == '\n') {
            ++line;
            column = 0;
        }
    }
    return ansi;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string ansi;
    Utf8ToCp1251Converter converter;
    converter.Feed(text, ansi);
    converter.Finish();
    return ansi;
}

}  // namespace codepage
