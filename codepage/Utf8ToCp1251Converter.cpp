#include "Utf8ToCp1251Converter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Cp1251Table.h"

namespace codepage {

namespace {

constexpr std::uint64_t HighBits = 0x8080808080808080ull;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Reads one character starting at a lead byte >= 0x80. Returns its length;
// 0 when the bytes so far are a valid start but the text runs out; minus the
// number of bytes up to and including the first that makes it invalid.
// Overlong forms, surrogates and values past U+10FFFF are invalid.
int DecodeOne(const unsigned char* p, std::size_t available, char32_t& code) {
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
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= available) return 0;
        const unsigned char b = p[i];
        const bool fits = i == 1 ? (b >= low && b <= high) : IsContinuation(b);
        if (!fits) return -(i + 1);
        code = (code << 6) | (b & 0x3Fu);
    }
    return length;
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
        if (i != 0) text += ' ';
        text += buffer;
    }
    return text;
}

}  // namespace

ConversionError ConversionError::At(const std::string& reason, std::size_t line, std::size_t column) {
    ConversionError error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason,
                          line, column);
    error.Reason = reason;
    return error;
}

void Utf8ToCp1251Converter::Fail(const unsigned char* bytes, std::size_t count, char32_t code, Place place) const {
    if (count != 0) throw ConversionError::At("invalid UTF-8 sequence " + Hex(bytes, count), place.Line, place.Column);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    throw ConversionError::At(std::string(name) + " has no windows-1251 form", place.Line, place.Column);
}

Utf8ToCp1251Converter::Place Utf8ToCp1251Converter::Locate(std::string_view input, std::size_t offset) const {
    const std::string_view before = input.substr(0, offset);
    const std::size_t lastBreak = before.rfind('\n');
    const auto begun = [](std::string_view part) {
        return static_cast<std::size_t>(std::count_if(
            part.begin(), part.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
    };
    if (lastBreak == std::string_view::npos) return {line_, column_ + begun(before) + 1};
    const auto breaks = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    return {line_ + breaks, begun(before.substr(lastBreak + 1)) + 1};
}

// Lines and columns are counted once per piece, apart from the hot loop,
// which then only has to convert.
void Utf8ToCp1251Converter::Advance(std::string_view input) {
    const Place end = Locate(input, input.size());
    line_ = end.Line;
    column_ = end.Column - 1;
}

// Finishes a character whose first bytes came with an earlier piece. Returns
// how many bytes of input it took.
std::size_t Utf8ToCp1251Converter::CompletePending(std::string_view input, std::string& output) {
    unsigned char bytes[4];
    std::memcpy(bytes, pending_, pendingSize_);
    const std::size_t taken = std::min(input.size(), 4 - pendingSize_);
    std::memcpy(bytes + pendingSize_, input.data(), taken);
    char32_t code = 0;
    const int length = DecodeOne(bytes, pendingSize_ + taken, code);
    // The lead byte was the last character counted before this piece.
    const Place start{line_, column_};
    if (length < 0) Fail(bytes, static_cast<std::size_t>(-length), 0, start);
    if (length == 0) {
        std::memcpy(pending_ + pendingSize_, input.data(), taken);
        pendingSize_ += taken;
        return taken;
    }
    const int byte = detail::FromUnicode(code);
    if (byte < 0) Fail(nullptr, 0, code, start);
    output += static_cast<char>(byte);
    const std::size_t used = static_cast<std::size_t>(length) - pendingSize_;
    pendingSize_ = 0;
    return used;
}

void Utf8ToCp1251Converter::Feed(std::string_view input, std::string& output) {
    std::size_t i = pendingSize_ != 0 ? CompletePending(input, output) : 0;
    const std::size_t start = output.size();
    output.resize(start + input.size());  // no character grows
    char* const first = output.data() + start;
    char* out = first;
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    while (i < n) {
        // Latin text, digits, punctuation and line breaks come in runs.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & HighBits) != 0) break;
            std::memcpy(out, &word, 8);
            out += 8;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        // Russian letters: D0 90..BF is А..п, D1 80..8F is р..я.
        if (i + 1 < n) {
            const unsigned char next = p[i + 1];
            if (lead == 0xD0 && next >= 0x90 && next <= 0xBF) {
                *out++ = static_cast<char>(next + 0x30);
                i += 2;
                continue;
            }
            if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
                *out++ = static_cast<char>(next + 0x70);
                i += 2;
                continue;
            }
        }
        char32_t code = 0;
        const int length = DecodeOne(p + i, n - i, code);
        if (length < 0) Fail(p + i, static_cast<std::size_t>(-length), 0, Locate(input, i));
        if (length == 0) {
            pendingSize_ = n - i;
            std::memcpy(pending_, p + i, pendingSize_);
            break;
        }
        const int byte = detail::FromUnicode(code);
        if (byte < 0) Fail(nullptr, 0, code, Locate(input, i));
        *out++ = static_cast<char>(byte);
        i += static_cast<std::size_t>(length);
    }
    output.resize(start + static_cast<std::size_t>(out - first));
    Advance(input);
}

void Utf8ToCp1251Converter::Finish() {
    if (pendingSize_ == 0) return;
    throw ConversionError::At("incomplete UTF-8 sequence " + Hex(pending_, pendingSize_) + " at the end of the text",
                              line_, column_);
}

}  // namespace codepage
