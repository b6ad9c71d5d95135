/*
 * Appends JSON strings and numbers to the end of the caller's text, with no JSON value built in
 * between.
 */
#include "lsp/JsonText.h"

#include <charconv>

#include "codepage/Utf8Walk.h"

namespace lsp {

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    // Faults counted as the JSON library's own writer counts them, so that the two agree.
    codepage::ForEachUtf8(text, codepage::InvalidUtf8::MaximalSubpart, [&](codepage::Utf8Step step, std::string_view bytes) {
        if (!step.Valid) {
            out += codepage::ReplacementUtf8;
            return;
        }
        // JSON needs no escape beyond ASCII, so the character's bytes are copied as they came.
        if (step.Code >= 0x80) {
            out += bytes;
            return;
        }
        const auto c = static_cast<unsigned char>(step.Code);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += Hex[c >> 4];
                out += Hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    });
    out += '"';
}

void AppendJsonNumber(std::string& out, std::size_t number) {
    // A 64-bit number has at most 20 digits, so it fits; to_chars writes no terminating zero,
    // hence the append up to the end it returns.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

}  // namespace lsp
