#include "encoder/LuaEscapeDecoder.h"

#include <algorithm>
#include <cstring>

#include "encoder/CharTables.h"

// The escape once its end is known: its byte, or as written where it is none.
void LuaEscapeDecoder::Write(DecimalDigits read, AnsiText& output) {
    if (read.Length == 0) {
        output += EscapeMarker;  // a marker with no digit is plain text
    } else if (read.Value <= 255) {
        output += static_cast<char>(read.Value);
    } else {
        // Too large for a byte: Lua would refuse it, so it stays as written.
        output += EscapeMarker;
        output.append(pending_.data(), read.Length);
    }
    inEscape_ = false;
    pendingSize_ = 0;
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
        // The digits held from the last piece and what this one adds, read as one.
        const std::size_t taken = std::min(input.size() - i, pending_.size() - pendingSize_);
        std::copy_n(input.data() + i, taken, pending_.data() + pendingSize_);
        const DecimalDigits read = ReadDecimalDigits({pending_.data(), pendingSize_ + taken});
        i += read.Length - pendingSize_;  // what follows the digits is read afresh, it may open an escape
        if (read.Length == pendingSize_ + taken && read.Length < pending_.size()) {
            pendingSize_ = read.Length;  // the piece ends inside the escape
            return;
        }
        Write(read, output);
    }
}

void LuaEscapeDecoder::Finish(AnsiText& output) {
    if (inEscape_) Write(ReadDecimalDigits({pending_.data(), pendingSize_}), output);
}
