// CharTables: the byte tables that decide what EncodeForLua copies and what it escapes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoder/DecimalEscape.h"

// Copied unchanged. Kept as typed, duplicates (% * /) included; 0xB9 is №.
inline constexpr std::string_view PassThroughSymbols =
    "~`1234567890-=!@#$%^&*()\"\xB9;%:?*/+,.\\/|[]{}";
static_assert(PassThroughSymbols.size() == 42);

// Copied unchanged: the Latin letters in keyboard order, the angle brackets, the space.
inline constexpr std::string_view PassThroughLatin =
    "QWERTYUIOPASDFGHJKLZXCVBNM<>qwertyuiopasdfghjklzxcvbnm ";
static_assert(PassThroughLatin.size() == 55);

// Sources are UTF-8, so the windows-1251 letters А..я are made from their
// byte values; typed Cyrillic would be two bytes each.
inline constexpr std::array<char, 64> CyrillicLetters = [] {
    std::array<char, 64> letters{};
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = static_cast<char>(0xC0 + i);
    return letters;
}();

inline constexpr char EscapeMarker = '\\';
// A letter's position counted from 1 plus this offset is its escape number,
// which makes the number equal to the letter's own byte value.
inline constexpr int LetterEscapeOffset = 191;

namespace chartables_detail {

template <typename Table>
constexpr bool Holds(const Table& table, char c) {
    for (char t : table)
        if (t == c) return true;
    return false;
}

template <typename Table>
constexpr int PositionIn(const Table& table, char c) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == c) return static_cast<int>(i) + 1;
    return 0;
}

template <typename A, typename B>
constexpr bool Disjoint(const A& a, const B& b) {
    for (char c : a)
        if (Holds(b, c)) return false;
    return true;
}

constexpr int DistinctBytes(std::string_view table) {
    int distinct = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table.substr(0, i).find(table[i]) == std::string_view::npos) ++distinct;
    return distinct;
}

}  // namespace chartables_detail

static_assert(chartables_detail::Disjoint(PassThroughSymbols, PassThroughLatin));
static_assert(chartables_detail::Disjoint(PassThroughSymbols, CyrillicLetters));
static_assert(chartables_detail::Disjoint(PassThroughLatin, CyrillicLetters));
// The three duplicates must stay the only ones.
static_assert(chartables_detail::DistinctBytes(PassThroughSymbols) == 39);
static_assert(chartables_detail::DistinctBytes(PassThroughLatin) == 55);

// What one input byte becomes. Four bytes are always stored so the encoder can
// copy them unconditionally and then advance by Length.
struct EncodedByte {
    std::array<char, 4> Bytes;
    std::uint8_t Length;
};

// Every byte outside the pass-through tables is written as the marker and its
// own value in exactly three digits: fewer would let a following digit join
// the escape when Lua reads it back, and a fixed width keeps re-encoding a
// no-op. For a letter that value is also its position plus the offset.
inline constexpr std::array<EncodedByte, 256> EncodedBytes = [] {
    using namespace chartables_detail;
    std::array<EncodedByte, 256> table{};
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        const auto byte = static_cast<std::size_t>(value);
        table[byte] = Holds(PassThroughSymbols, c) || Holds(PassThroughLatin, c) ? EncodedByte{{c, 0, 0, 0}, 1}
                                                                                   : EncodedByte{DecimalEscapes[byte], 4};
    }
    return table;
}();
static_assert([] {
    for (int value = 0xC0; value <= 0xFF; ++value)
        if (chartables_detail::PositionIn(CyrillicLetters, static_cast<char>(value)) + LetterEscapeOffset != value)
            return false;
    return true;
}());
static_assert(EncodedBytes[0xC0].Bytes[1] == '1' && EncodedBytes[0xFF].Bytes[3] == '5');

// The hot loops store an entry's four bytes with one 32-bit write, which puts
// them in memory order only on a little-endian machine; both targets are.
static_assert(std::endian::native == std::endian::little, "the packed tables assume a little-endian machine");

// An entry in one word, so that one load gives both: the four bytes in the
// low half, the length above them.
constexpr std::uint64_t Packed(const EncodedByte& entry) {
    std::uint64_t packed = entry.Length;
    for (int k = 3; k >= 0; --k)
        packed = (packed << 8) | static_cast<unsigned char>(entry.Bytes[static_cast<std::size_t>(k)]);
    return packed;
}
