#include "encoder/LuaEscapeDecoder.h"

#include <cctype>
#include <cstring>

#include "encoder/CharTables.h"

void LuaEscapeDecoder::FlushPending(AnsiText& output) {
    if (pendingDigits_ == 0)
        output += EscapeMarker;  // a marker with no digit is plain text
    else
        output += static_cast<char>(pendingValue_);  // one or two digits never pass 255
    inEscape_ = false;
    pendingDigits_ = 0;
    pendingValue_ = 0;
}

void LuaEscapeDecoder::Feed(std::string_view input, AnsiText& output) {
    std::size_t i = 0;
    while (i < input.size()) {
        if (!inEscape_) {
            // Most of an escaped text lies between markers; copy it in one go.
            const void* found = std::memchr(input.data() + i, EscapeMarker, input.size() - i);
            const std::size_t next = found != nullptr
                                         ? static_cast<std::size_t>(static_cast<const char*>(found) - input.data())
                                         : input.size();
            output.append(input.data() + i, next - i);
            if (next == input.size()) return;
            inEscape_ = true;
            i = next + 1;
            continue;
        }
        const char c = input[i];
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            FlushPending(output);  // c itself is read afresh, it may open an escape
            continue;
        }
        ++i;
        const int value = pendingValue_ * 10 + (c - '0');
        if (pendingDigits_ < 2) {
            pendingValue_ = value;
            ++pendingDigits_;
            continue;
        }
        if (value <= 255) {
            output += static_cast<char>(value);
        } else {
            // Too large for a byte: Lua would refuse it, so it stays as written.
            output += EscapeMarker;
            output += static_cast<char>('0' + pendingValue_ / 10);
            output += static_cast<char>('0' + pendingValue_ % 10);
            output += c;
        }
        inEscape_ = false;
        pendingDigits_ = 0;
        pendingValue_ = 0;
    }
}

void LuaEscapeDecoder::Finish(AnsiText& output) {
    if (inEscape_) FlushPending(output);
}
