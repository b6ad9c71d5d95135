#include "Utf8ToCp1251Converter.h"

#include <algorithm>
#include <cstring>

#include "Cp1251Table.h"
#include "Unicode.h"

namespace codepage {

namespace {

// After a fast run stops, the careful path takes this many bytes before the
// fast one tries again: a dash or a № every few hundred bytes is common, so
// the fast path is given back the text soon.
constexpr std::size_t CarefulStep = 8;

}  // namespace

ConversionError ConversionError::At(const std::string& reason, std::size_t line, std::size_t column) {
    ConversionError error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason,
                          line, column);
    error.Reason = reason;
    return error;
}

void Utf8ToCp1251Converter::Fail(const unsigned char* bytes, std::size_t count, char32_t code, Position position) const {
    if (count != 0)
        throw ConversionError::At("invalid UTF-8 sequence " + HexBytes(bytes, count), position.Line, position.Column);
    throw ConversionError::At(CodeName(code) + " has no windows-1251 form", position.Line, position.Column);
}

Utf8ToCp1251Converter::Position Utf8ToCp1251Converter::Locate(std::string_view input, std::size_t offset) const {
    const char* const first = input.data();
    const char* const end = first + offset;
    Position position{line_, column_ + 1};
    const char* lineStart = first;
    // Line breaks are few, so jumping from one to the next beats counting bytes.
    while (const void* found = std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart))) {
        lineStart = static_cast<const char*>(found) + 1;
        ++position.Line;
        position.Column = 1;
    }
    for (const char* c = lineStart; c < end; ++c) position.Column += !IsUtf8Continuation(static_cast<unsigned char>(*c));
    return position;
}

// Lines and columns are counted once per piece, apart from the conversion,
// which then only has to convert.
void Utf8ToCp1251Converter::Advance(std::string_view input) {
    const Position end = Locate(input, input.size());
    line_ = end.Line;
    column_ = end.Column - 1;
}

// Finishes a character whose first bytes came with an earlier piece. Returns
// how many bytes of input it took.
std::size_t Utf8ToCp1251Converter::CompletePending(std::string_view input, char*& out) {
    unsigned char bytes[4];
    std::memcpy(bytes, pending_, pendingSize_);
    const std::size_t taken = std::min(input.size(), 4 - pendingSize_);
    std::memcpy(bytes + pendingSize_, input.data(), taken);
    char32_t code = 0;
    const int length = DecodeUtf8(bytes, pendingSize_ + taken, code);
    // The lead byte was the last character counted before this piece.
    const Position start{line_, column_};
    if (length < 0) Fail(bytes, static_cast<std::size_t>(-length), 0, start);
    if (length == 0) {
        std::memcpy(pending_ + pendingSize_, input.data(), taken);
        pendingSize_ += taken;
        return taken;
    }
    const int byte = detail::FromUnicode(code);
    if (byte < 0) Fail(nullptr, 0, code, start);
    Put(static_cast<unsigned char>(byte), out);
    const std::size_t used = static_cast<std::size_t>(length) - pendingSize_;
    pendingSize_ = 0;
    return used;
}

// Character by character, every case: converts the characters that begin
// before limit, keeps a character cut off by the end of input, and throws at
// the first fault.
std::size_t Utf8ToCp1251Converter::CarefulRun(std::string_view input, std::size_t i, std::size_t limit, char*& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    while (i < limit) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            Put(lead, out);
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = DecodeUtf8(p + i, n - i, code);
        if (length < 0) Fail(p + i, static_cast<std::size_t>(-length), 0, Locate(input, i));
        if (length == 0) {
            pendingSize_ = n - i;
            std::memcpy(pending_, p + i, pendingSize_);
            return n;
        }
        const int byte = detail::FromUnicode(code);
        if (byte < 0) Fail(nullptr, 0, code, Locate(input, i));
        Put(static_cast<unsigned char>(byte), out);
        i += static_cast<std::size_t>(length);
    }
    return i;
}

std::size_t Utf8ToCp1251Converter::Convert(std::string_view input, char* const first) {
    char* out = first;
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t i = pendingSize_ != 0 ? CompletePending(input, out) : 0;
    if (i == 0 && n != 0) i = CarefulRun(input, 0, 1, out);  // a fast run looks at the byte before it
    while (i < n) {
        i = FastRun(p, i, n, out);
        i = CarefulRun(input, i, std::min(n, i + CarefulStep), out);
    }
    Advance(input);
    return static_cast<std::size_t>(out - first);
}

void Utf8ToCp1251Converter::Feed(std::string_view input, std::string& output) {
    const std::size_t start = output.size();
    output.resize(start + Room(input.size()));
    output.resize(start + Convert(input, output.data() + start));
}

void Utf8ToCp1251Converter::Finish() {
    if (pendingSize_ == 0) return;
    throw ConversionError::At("incomplete UTF-8 sequence " + HexBytes(pending_, pendingSize_) + " at the end of the text",
                              line_, column_);
}

}  // namespace codepage
