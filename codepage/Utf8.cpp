/*
 * Reads and writes UTF-8 a character at a time, spells codes and bytes in hex for messages, and
 * finds windows-1251 bytes through the table. No state is kept between calls, so a caller of
 * DecodeUtf8 moves on by the length it returns.
 */
#include "Utf8.h"

#include <cstdio>

#include "Cp1251Table.h"

namespace codepage {

int DecodeUtf8(const unsigned char* p, std::size_t available, char32_t& code) {
    const unsigned char lead = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        // F0 80 would start an overlong form, and F4 90 80 80 would be 0x110000, past the last
        // character.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        // Tested before p[i] is read, so nothing past available is touched. A bad byte met earlier
        // wins: E0 80 gives -2, not 0.
        if (static_cast<std::size_t>(i) >= available) return 0;
        const unsigned char b = p[i];
        const bool fits = i == 1 ? (b >= low && b <= high) : IsUtf8Continuation(b);
        if (!fits) return -(i + 1);
        // For D0 9F, code goes from 0x10 to 0x41F.
        code = (code << 6) | (b & 0x3Fu);
    }
    return length;
}

// Surrogates are not refused: U+D800 comes out as ED A0 80, which DecodeUtf8 rejects.
void AppendUtf8(std::string& out, char32_t code) {
    const auto put = [&out](char32_t bits) { out += static_cast<char>(bits); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

std::string CodeName(char32_t code) {
    char name[16];
    // Four digits is the least width, so U+1F600 keeps all five.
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

int Cp1251FromUnicode(char32_t code) { return detail::FromUnicode(code); }

}  // namespace codepage
