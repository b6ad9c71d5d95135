#include "codepage/EncodingGuess.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"

namespace codepage {

namespace {

// A reader of UTF-8 as an automaton, one step a byte and no branch: each
// state is stored as the shift at which a byte's row holds the state after it.
enum State : unsigned {
    Accept = 0,    // between characters
    Need1 = 6,     // one continuation byte to come
    Need2 = 12,
    Need3 = 18,
    AfterE0 = 24,  // the next byte must be A0..BF (no overlong form)
    AfterED = 30,  // 80..9F (no surrogate)
    AfterF0 = 36,  // 90..BF (no overlong form)
    AfterF4 = 42,  // 80..8F (nothing past U+10FFFF)
    Reject = 48,   // not UTF-8, whatever follows
};

constexpr unsigned Next(unsigned state, unsigned b) {
    const auto in = [b](unsigned first, unsigned last) { return b >= first && b <= last; };
    switch (state) {
        case Accept:
            if (b < 0x80) return Accept;
            if (in(0xC2, 0xDF)) return Need1;
            if (b == 0xE0) return AfterE0;
            if (b == 0xED) return AfterED;
            if (in(0xE1, 0xEF)) return Need2;
            if (b == 0xF0) return AfterF0;
            if (b == 0xF4) return AfterF4;
            return in(0xF1, 0xF3) ? Need3 : Reject;
        case Need1: return in(0x80, 0xBF) ? Accept : Reject;
        case Need2: return in(0x80, 0xBF) ? Need1 : Reject;
        case Need3: return in(0x80, 0xBF) ? Need2 : Reject;
        case AfterE0: return in(0xA0, 0xBF) ? Need1 : Reject;
        case AfterED: return in(0x80, 0x9F) ? Need1 : Reject;
        case AfterF0: return in(0x90, 0xBF) ? Need2 : Reject;
        case AfterF4: return in(0x80, 0x8F) ? Need2 : Reject;
        default: return Reject;
    }
}

constexpr std::array<std::uint64_t, 256> Rows = [] {
    std::array<std::uint64_t, 256> rows{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned state = Accept; state <= Reject; state += 6)
            rows[b] |= std::uint64_t{Next(state, b)} << state;
    return rows;
}();

// Steps between checks for a rejected text: few enough to stop soon after a
// fault, many enough that the check costs nothing.
constexpr std::size_t Block = 64;

constexpr std::uint64_t High = 0x8080808080808080u;

// Russian text is ASCII and two-byte characters: eight bytes of them are
// checked at once, each byte's top bits in its bit 7. Every continuation
// byte (10xxxxxx) must follow a lead (110xxxxx) and every lead be followed by
// one, C0 and C1 being no leads (overlong forms); carry holds a lead that
// ended the last word. False for anything else, left to the automaton.
bool TwoByteWord(std::uint64_t word, std::uint64_t& carry) {
    const std::uint64_t top = word & High;
    const std::uint64_t six = (word << 1) & High;
    const std::uint64_t lead = top & six;
    const std::uint64_t continuation = top & ~six;
    const std::uint64_t wide = lead & (word << 2) & High;  // E0..FF: three bytes or more
    const std::uint64_t overlong = lead & ~(((word & 0x1E1E1E1E1E1E1E1Eu) + 0x7F7F7F7F7F7F7F7Fu) & High);
    if (continuation != ((lead << 8) | carry) || (wide | overlong) != 0) return false;
    carry = lead >> 56;
    return true;
}

}  // namespace

bool WholeTextGuess::Feed(std::string_view piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t n = piece.size();
    unsigned state = state_;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < n && state != Reject;) {
        if (state == Accept || state == Need1) {
            std::uint64_t carry = state == Need1 ? 0x80 : 0;
            for (std::uint64_t word; i + 8 <= n; i += 8) {
                std::memcpy(&word, p + i, 8);
                seen |= word;
                if (!TwoByteWord(word, carry)) break;
            }
            state = carry != 0 ? Need1 : Accept;
        }
        for (const std::size_t end = std::min(n, i + Block); i < end; ++i) {
            seen |= p[i];
            state = static_cast<unsigned>(Rows[p[i]] >> state) & 63;
        }
    }
    state_ = state;
    beyondAscii_ = beyondAscii_ || (seen & High) != 0;
    return state != Reject;
}

Encoding WholeTextGuess::Finish() const { return state_ == Accept ? Encoding::Utf8 : Encoding::Cp1251; }

std::optional<Encoding> GuessByFirstCharacter(const unsigned char* p, std::size_t available, bool more,
                                              char32_t& code) {
    const int length = DecodeUtf8(p, available, code);
    if (length > 0) return Encoding::Utf8;
    if (length == 0 && more) return std::nullopt;
    code = Cp1251ToUnicode(p[0]);
    return Encoding::Cp1251;
}

}  // namespace codepage
