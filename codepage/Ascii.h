// Ascii: how far a text is ASCII, which reads the same in every encoding here, many bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace codepage {

// The bytes before the first one above 0x7F. Eight at a time: most code,
// most comments and a long stream may be ASCII to their end. Inline, because
// the lexer's callers ask for every piece of code, and most pieces are short:
// the last eight bytes are one more word, read over those already looked at.
inline std::size_t AsciiPrefix(std::string_view text) {
    constexpr std::uint64_t High = 0x8080808080808080u;
    const char* const p = text.data();
    const std::size_t n = text.size();
#ifdef __SSE2__
    // Sixteen at a time where the processor compares so many at once: the
    // sign bits are the bytes above ASCII, and the last sixteen are read over
    // those already looked at.
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
            if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
        if (i == n) return n;
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)));
        return mask == 0 ? n : n - 16 + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        if (n >= 8) {
            std::uint64_t word;
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                std::memcpy(&word, p + i, 8);
                if ((word & High) != 0) return i + static_cast<std::size_t>(std::countr_zero(word & High)) / 8;
            }
            if (i == n) return n;
            std::memcpy(&word, p + n - 8, 8);
            const std::uint64_t high = word & High;
            return high == 0 ? n : n - 8 + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        }
    }
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & High) != 0) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

inline bool IsAscii(std::string_view text) { return AsciiPrefix(text) == text.size(); }

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names a user types (encodings, Lua versions, "auto") are matched in any case of letters.
constexpr bool SameLetters(std::string_view given, std::string_view spelling) {
    if (given.size() != spelling.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (AsciiLower(given[i]) != AsciiLower(spelling[i])) return false;
    return true;
}

}  // namespace codepage
