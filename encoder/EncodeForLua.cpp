#include "EncodeForLua.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CharTables.h"

namespace {

constexpr std::array<std::uint64_t, 256> PackedBytes = [] {
    std::array<std::uint64_t, 256> packed{};
    for (std::size_t c = 0; c < packed.size(); ++c) packed[c] = Packed(EncodedBytes[c]);
    return packed;
}();

// Zero-filling by resize is cheap only while it stays in the first-level
// cache, so the output grows by this many input bytes' worth at a time.
constexpr std::size_t BlockSize = 4096;

// Writes four bytes for every input byte and steps on by the encoded length,
// so there is no branch on what kind of byte it is. out needs room for four
// bytes per input byte.
char* EncodeBlock(const char* in, std::size_t count, char* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t entry = PackedBytes[static_cast<unsigned char>(in[i])];
        const auto bytes = static_cast<std::uint32_t>(entry);
        std::memcpy(out, &bytes, 4);
        out += entry >> 32;
    }
    return out;
}

}  // namespace

void AppendEncodedForLua(AnsiText& output, std::string_view input) {
    for (std::size_t done = 0; done < input.size();) {
        const std::size_t count = std::min(BlockSize, input.size() - done);
        const std::size_t start = output.size();
        output.resize(start + 4 * count);  // no byte grows past four
        char* const first = output.data() + start;
        char* const last = EncodeBlock(input.data() + done, count, first);
        output.resize(start + static_cast<std::size_t>(last - first));
        done += count;
    }
}

AnsiText EncodeForLua(const AnsiText& input) {
    AnsiText output;
    // Room for the worst case, all letters. Only the pages written are ever
    // touched, so for plain Latin text the rest costs address space, not memory.
    output.reserve(4 * input.size());
    AppendEncodedForLua(output, input);
    return output;
}
