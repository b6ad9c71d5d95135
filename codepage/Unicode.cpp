/*
 * Decodes and encodes single characters, and builds the whole-text conversions on those steps.
 * Utf8ToUtf16 walks the bytes and passes each step's code to AppendUtf16; Utf16ToUtf8 loops over
 * NextUtf16, whose moving index drives the loop, and passes each code to AppendUtf8.
 */
#include "codepage/Unicode.h"

#include <cstdio>

#include "codepage/Utf8Walk.h"

namespace codepage {

int DecodeUtf8(const unsigned char* p, std::size_t available, char32_t& code) {
    const unsigned char lead = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 could only start overlong ASCII, so they fall through to -1, as stray continuation
    // bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        // After E0, a second byte below A0 would give a code under U+0800, an overlong form; after
        // ED, one above 9F would give a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= available) return 0;
        const unsigned char b = p[i];
        const bool fits = i == 1 ? (b >= low && b <= high) : IsUtf8Continuation(b);
        if (!fits) return -(i + 1);
        code = (code << 6) | (b & 0x3Fu);
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t code) {
    char bytes[4];
    out.append(bytes, EncodeUtf8(code, bytes));
}

char32_t NextUtf16(std::u16string_view text, std::size_t& i) {
    const char32_t unit = text[i++];
    // The index is already past unit, so reaching the size here means a high surrogate ends the
    // text and there is no second unit to read.
    if (unit < 0xD800 || unit > 0xDBFF || i == text.size()) return unit;
    const char32_t low = text[i];
    if (low < 0xDC00 || low > 0xDFFF) return unit;
    ++i;
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
        return;
    }
    out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
}

std::string CodeName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

std::string HexBytes(const unsigned char* bytes, std::size_t count) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
        if (i != 0) text += ' ';
        text += buffer;
    }
    return text;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a character takes at least as many bytes as UTF-16 units, and a bad
    // byte becomes one unit.
    out.reserve(text.size());
    // A bad sequence costs its lead byte only, so what follows is read afresh.
    ForEachUtf8(text, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) { AppendUtf16(out, step.Code); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = NextUtf16(text, i);
        // NextUtf16 has joined the pairs, so a surrogate here is unpaired; encoded as it is, it
        // would make the output invalid UTF-8.
        AppendUtf8(out, IsSurrogate(code) ? ReplacementCharacter : code);
    }
    return out;
}

}  // namespace codepage
