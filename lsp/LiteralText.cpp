/*
 * Makes the bytes of a string value readable, and counts and cuts text for labels. ShownValue
 * splits the value into characters by the strings encoding and passes them to AppendCharacter,
 * which writes either UTF-8 or escapes.
 */
#include "lsp/LiteralText.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"
#include "encoder/DecimalEscape.h"

namespace lsp {

namespace {

using codepage::ForEachUtf8;
using codepage::InvalidUtf8;
using codepage::Utf8Step;

// The lines choice covers only tab and LF; CR is escaped either way.
bool ShownAsEscape(char32_t code, ShownLines lines) {
    if (code == '\t' || code == '\n') return lines == ShownLines::Escaped;
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Escapes are made from the value's own bytes, not from the code: U+0085 in a UTF-8 value shows as
// \194\133.
void AppendCharacter(std::string& out, char32_t code, std::string_view bytes, ShownLines lines) {
    if (!ShownAsEscape(code, lines)) {
        codepage::AppendUtf8(out, code);
        return;
    }
    for (char byte : bytes) AppendDecimalEscape(out, static_cast<unsigned char>(byte));
}

}  // namespace

std::string ShownValue(std::string_view value, codepage::Encoding strings, ShownLines lines) {
    std::string shown;
    // Cyrillic takes one byte in windows-1251 and two in UTF-8; longer escapes just make the
    // string grow.
    shown.reserve(value.size() * 2);
    if (strings == codepage::Encoding::Cp1251) {
        for (std::size_t i = 0; i < value.size(); ++i)
            AppendCharacter(shown, codepage::Cp1251ToUnicode(static_cast<unsigned char>(value[i])), value.substr(i, 1), lines);
        return shown;
    }
    // Each byte that is no character shows as its escape.
    ForEachUtf8(value, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view bytes) {
        if (step.Valid) {
            AppendCharacter(shown, step.Code, bytes, lines);
        } else {
            AppendDecimalEscape(shown, static_cast<unsigned char>(bytes[0]));
        }
    });
    return shown;
}

// Example in windows-1251: "П\207" is written with one character beyond ASCII but its value has
// two such bytes, so the answer is true. In UTF-8 a plain "П" counts two bytes on both sides, so
// it is false.
bool HoldsEscapedNonAscii(std::string_view written, std::string_view value, codepage::Encoding strings) {
    // Each character written beyond ASCII is one byte of windows-1251, or its own bytes of UTF-8.
    std::size_t writtenBytes = 0;
    for (char c : written) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && (strings == codepage::Encoding::Utf8 || !codepage::IsUtf8Continuation(byte))) ++writtenBytes;
    }
    std::size_t valueBytes = 0;
    for (char c : value) valueBytes += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
    return valueBytes > writtenBytes;
}

std::string CutAfter(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t characters = 0; i < text.size(); ++i) {
        if (codepage::IsUtf8Continuation(static_cast<unsigned char>(text[i]))) continue;
        // The cut falls where character count + 1 begins, so no character is split: "абв" cut
        // after 2 stops at byte 4, while "аб" comes back whole.
        if (characters++ == count) return std::string(text.substr(0, i)) + "\u2026";
    }
    return std::string(text);
}

}  // namespace lsp
