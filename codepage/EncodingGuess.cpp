#include "EncodingGuess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Cp1251.h"
#include "Unicode.h"

namespace codepage {

namespace {

// Returns how many bytes of the character at p are well-formed UTF-8, 0 when
// it is cut off by the end, or a negative number when it is no character.
// Russian takes the inline path; the rest the full decoder.
int CharacterLength(const unsigned char* p, std::size_t available) {
    if (available >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF) return IsUtf8Continuation(p[1]) ? 2 : -2;
    char32_t code = 0;
    return DecodeUtf8(p, available, code);
}

// The first byte at or after i that is beyond ASCII, eight bytes at a time.
std::size_t SkipAscii(const unsigned char* p, std::size_t i, std::size_t n) {
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

bool WholeTextGuess::Feed(std::string_view piece) {
    if (!utf8_) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t n = piece.size();
    std::size_t i = 0;
    if (heldSize_ != 0) {
        unsigned char bytes[4];
        std::memcpy(bytes, held_, heldSize_);
        const std::size_t taken = std::min(n, sizeof bytes - heldSize_);
        std::memcpy(bytes + heldSize_, p, taken);
        const int length = CharacterLength(bytes, heldSize_ + taken);
        if (length < 0) return utf8_ = false;
        if (length == 0) {
            std::memcpy(held_ + heldSize_, p, taken);
            heldSize_ += taken;
            return true;
        }
        i = static_cast<std::size_t>(length) - heldSize_;
        heldSize_ = 0;
    }
    while ((i = SkipAscii(p, i, n)) < n) {
        beyondAscii_ = true;
        const int length = CharacterLength(p + i, n - i);
        if (length < 0) return utf8_ = false;
        if (length == 0) {
            heldSize_ = n - i;
            std::memcpy(held_, p + i, heldSize_);
            break;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

Encoding WholeTextGuess::Finish() const { return utf8_ && heldSize_ == 0 ? Encoding::Utf8 : Encoding::Cp1251; }

std::optional<Encoding> GuessByFirstCharacter(const unsigned char* p, std::size_t available, bool more,
                                              char32_t& code) {
    const int length = DecodeUtf8(p, available, code);
    if (length > 0) return Encoding::Utf8;
    if (length == 0 && more) return std::nullopt;
    code = Cp1251ToUnicode(p[0]);
    return Encoding::Cp1251;
}

}  // namespace codepage
