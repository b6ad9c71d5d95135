#include "lsp/LiteralText.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"

namespace lsp {

namespace {

void AppendEscape(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + byte / 100);
    out += static_cast<char>('0' + byte / 10 % 10);
    out += static_cast<char>('0' + byte % 10);
}

bool ShownAsEscape(char32_t code, ShownLines lines) {
    if (code == '\t' || code == '\n') return lines == ShownLines::Escaped;
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void AppendCharacter(std::string& out, char32_t code, std::string_view bytes, ShownLines lines) {
    if (!ShownAsEscape(code, lines)) {
        codepage::AppendUtf8(out, code);
        return;
    }
    for (char byte : bytes) AppendEscape(out, static_cast<unsigned char>(byte));
}

// Walks UTF-8 a character at a time; each invalid byte comes as a character of its own with code -1.
template <typename Visit>
void ForEachUtf8(std::string_view text, Visit visit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        char32_t code = p[i];
        std::size_t length = 1;
        if (code >= 0x80) {
            const int read = codepage::DecodeUtf8(p + i, size - i, code);
            if (read > 0) {
                length = static_cast<std::size_t>(read);
            } else {
                code = static_cast<char32_t>(-1);
            }
        }
        visit(code, text.substr(i, length));
        i += length;
    }
}

constexpr char32_t NotACharacter = static_cast<char32_t>(-1);

}  // namespace

std::string ShownValue(std::string_view value, codepage::Encoding strings, ShownLines lines) {
    std::string shown;
    shown.reserve(value.size() * 2);
    if (strings == codepage::Encoding::Cp1251) {
        for (std::size_t i = 0; i < value.size(); ++i)
            AppendCharacter(shown, codepage::Cp1251ToUnicode(static_cast<unsigned char>(value[i])), value.substr(i, 1), lines);
        return shown;
    }
    ForEachUtf8(value, [&](char32_t code, std::string_view bytes) {
        if (code == NotACharacter) {
            AppendEscape(shown, static_cast<unsigned char>(bytes[0]));
        } else {
            AppendCharacter(shown, code, bytes, lines);
        }
    });
    return shown;
}

std::optional<Utf8Reading> ReadAsUtf8(std::string_view written) {
    Utf8Reading reading;
    std::string& bytes = reading.Text;
    bytes.reserve(written.size());
    bool beyondAscii = false;
    bool valid = true;
    ForEachUtf8(written, [&](char32_t code, std::string_view) {
        const int byte = code == NotACharacter ? -1 : codepage::Cp1251FromUnicode(code);
        valid = valid && byte >= 0;
        if (valid) bytes += static_cast<char>(byte);
    });
    if (!valid) return std::nullopt;
    ForEachUtf8(bytes, [&](char32_t code, std::string_view character) {
        valid = valid && code != NotACharacter;
        if (!valid || beyondAscii || code < 0x80) return;
        beyondAscii = true;
        reading.First = static_cast<std::size_t>(character.data() - bytes.data());
        reading.FirstLength = character.size();
        reading.FirstCode = code;
    });
    if (!valid || !beyondAscii) return std::nullopt;
    return reading;
}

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
        if (characters++ == count) return std::string(text.substr(0, i)) + "\u2026";
    }
    return std::string(text);
}

}  // namespace lsp
