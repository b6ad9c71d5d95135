/*
 * Turns text into ASCII escapes in one pass, a character at a time. Feed puts the bytes held from
 * the last piece before the new one, then EscapeCharacter appends to the output and advances the
 * line and column. Finish belongs after the last Feed, when bytes still held are a fault.
 */
#include "filter/Utf8ByteEscapes.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "encoder/CharTables.h"
#include "encoder/DecimalEscape.h"

namespace filter {

std::string_view Utf8ByteEscapes::Feed(std::string_view input) {
    output_.clear();
    std::string_view text = input;
    if (!held_.empty()) {
        joined_ = held_ + std::string(input);
        held_.clear();
        text = joined_;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = EscapeCharacter(p + i, text.size() - i);
        // The tail starts a character, so it waits for the next piece; it is not yet counted in
        // column_, which keeps its place right if it later proves faulty.
        if (length == 0) {
            held_.assign(text.substr(i));
            break;
        }
        i += length;
    }
    return output_;
}

void Utf8ByteEscapes::Finish() const {
    if (held_.empty()) return;
    throw codepage::TextFault::NotUtf8(reinterpret_cast<const unsigned char*>(held_.data()), held_.size(), true,
                                       {line_, column_ + 1});
}

// Returns the bytes used, or 0 for a character the piece does not hold whole.
std::size_t Utf8ByteEscapes::EscapeCharacter(const unsigned char* p, std::size_t available) {
    char32_t code = p[0];
    std::size_t length = 1;
    if (p[0] >= 0x80 && from_ == codepage::Encoding::Cp1251) {
        code = codepage::Cp1251ToUnicode(p[0]);
    } else if (p[0] >= 0x80) {
        const int decoded = codepage::DecodeUtf8(p, available, code);
        if (decoded == 0) return 0;
        if (decoded < 0)
            throw codepage::TextFault::NotUtf8(p, static_cast<std::size_t>(-decoded), false, {line_, column_ + 1});
        length = static_cast<std::size_t>(decoded);
    }
    // The range test must come first: a code point can lie beyond the table's 256 entries.
    if (code < 0x80 && EncodedBytes[code].Length == 1) {
        output_ += static_cast<char>(code);
    } else {
        std::string bytes;
        codepage::AppendUtf8(bytes, code);
        for (char b : bytes) AppendDecimalEscape(output_, static_cast<unsigned char>(b));
    }
    if (code == '\n') {
        ++line_;
        column_ = 0;
    } else {
        // Counts characters, not bytes: Т takes two bytes but one column.
        ++column_;
    }
    return length;
}

}  // namespace filter
