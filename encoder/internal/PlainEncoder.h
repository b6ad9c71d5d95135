// PlainEncoder: EncodeForLua's loop a byte at a time, the path every other one is checked against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoder/CharTables.h"

namespace encoder_detail {

inline constexpr std::array<std::uint64_t, 256> PackedBytes = [] {
    std::array<std::uint64_t, 256> packed{};
    for (std::size_t c = 0; c < packed.size(); ++c) packed[c] = Packed(EncodedBytes[c]);
    return packed;
}();

// Writes four bytes for every input byte and steps on by the encoded length,
// so there is no branch on what kind of byte it is. out needs room for four
// bytes per input byte.
inline char* EncodePlain(const char* in, std::size_t count, char* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t entry = PackedBytes[static_cast<unsigned char>(in[i])];
        const auto bytes = static_cast<std::uint32_t>(entry);
        std::memcpy(out, &bytes, 4);
        out += entry >> 32;
    }
    return out;
}

}  // namespace encoder_detail
