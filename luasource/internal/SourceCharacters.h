// SourceCharacters: the characters of a Lua script as its encoding makes them, read and judged in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codepage/Cp1251.h"
#include "codepage/Encoding.h"
#include "codepage/Unicode.h"

namespace luasource {

// The lexer knows bytes, as Lua's own does; it asks here only where a
// character ends, so as never to cut one between two pieces, and how many
// columns a text holds. Whether the bytes make a character, and which, is
// told by ReadCharacter alone, and the rewriter reports its fault at the
// place where the character's first byte is stored.

// Columns count characters in UTF-8 (each byte that is no continuation
// starts one, whole or not) and bytes in windows-1251.
// Eight bytes at a time: a continuation byte is one whose top bits are 10.
inline std::size_t CountColumns(const char* from, const char* to, bool utf8) {
    const auto size = static_cast<std::size_t>(to - from);
    if (!utf8) return size;
    std::size_t continuations = 0, i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        // The marks summed into the top byte: a multiply, where a count of bits may be a call.
        const std::uint64_t marks = (word & ~(word << 1) & 0x8080808080808080u) >> 7;
        continuations += static_cast<std::size_t>((marks * 0x0101010101010101u) >> 56);
    }
    for (; i < size; ++i) continuations += codepage::IsUtf8Continuation(static_cast<unsigned char>(from[i]));
    return size - continuations;
}

// The lead at p[i] and the continuation bytes that follow it, as far as
// they go before n; past n when the text ends inside the character.
inline std::size_t Utf8CharacterLength(const char* p, std::size_t i, std::size_t n) {
    const std::size_t expected = codepage::Utf8SequenceLength(static_cast<unsigned char>(p[i]));
    const std::size_t k = codepage::Utf8Span({p, n}, i, n);
    return k < expected && i + k == n ? expected : k;
}

// Where a UTF-8 character that the text p[from..to) leaves unfinished
// starts, or to when it ends on a character's end.
inline std::size_t UnfinishedStart(const char* p, std::size_t from, std::size_t to) {
    for (std::size_t k = to; k > from && to - k < 4; --k) {
        const auto b = static_cast<unsigned char>(p[k - 1]);
        if (codepage::IsUtf8Continuation(b)) continue;
        return b >= 0xC0 && codepage::Utf8SequenceLength(b) > to - (k - 1) ? k - 1 : to;
    }
    return to;
}

// The common character above ASCII, Cyrillic included: two bytes, read
// without a call. Returns 0 for anything else, and at the end of the text,
// where the loop that escapes a word ends and there is no byte to read.
inline std::size_t TwoByteCharacter(const char* p, const char* end, char32_t& code) {
    if (end - p < 2) return 0;
    const auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0xC2 || lead > 0xDF || !codepage::IsUtf8Continuation(static_cast<unsigned char>(p[1]))) return 0;
    code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(p[1]) & 0x3Fu);
    return 2;
}

// A character read from a script: its code and its length in bytes; a
// length of 0 when the bytes are no character, Bad then being those at
// fault (up to and including the first that makes them invalid, or all that
// are left when the text ends inside one).
struct SourceCharacter {
    char32_t Code = 0;
    std::size_t Length = 0;
    std::size_t Bad = 0;
};

// Reads the character that starts at p, before end, as written in from.
// Every byte of windows-1251 is a character.
inline SourceCharacter ReadCharacter(const char* p, const char* end, codepage::Encoding from) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) return {lead, 1, 0};
    if (from == codepage::Encoding::Cp1251) return {codepage::Cp1251ToUnicode(lead), 1, 0};
    char32_t code = 0;
    if (const std::size_t length = TwoByteCharacter(p, end, code)) return {code, length, 0};
    const auto available = static_cast<std::size_t>(end - p);
    const int length = codepage::DecodeUtf8(reinterpret_cast<const unsigned char*>(p), available, code);
    if (length > 0) return {code, static_cast<std::size_t>(length), 0};
    return {0, 0, length == 0 ? available : static_cast<std::size_t>(-length)};
}

}  // namespace luasource
