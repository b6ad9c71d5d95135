#include "EncodeForLua.h"

#include <algorithm>
#include <cstring>

#include "CharTables.h"

namespace {

// Zero-filling by resize is cheap only while it stays in the first-level
// cache, so the output grows by this many input bytes' worth at a time.
constexpr std::size_t BlockSize = 4096;

std::size_t EncodedSize(std::string_view input) {
    std::size_t size = 0;
    for (char c : input) size += EncodedBytes[static_cast<unsigned char>(c)].Length;
    return size;
}

}  // namespace

void AppendEncodedForLua(AnsiText& output, std::string_view input) {
    for (std::size_t done = 0; done < input.size();) {
        const std::size_t count = std::min(BlockSize, input.size() - done);
        const std::size_t start = output.size();
        // No byte grows past four, and four are always written, so the
        // block's room is four times its input.
        output.resize(start + 4 * count);
        char* const first = output.data() + start;
        char* out = first;
        const char* in = input.data() + done;
        for (std::size_t i = 0; i < count; ++i) {
            const EncodedByte& encoded = EncodedBytes[static_cast<unsigned char>(in[i])];
            std::memcpy(out, encoded.Bytes.data(), 4);
            out += encoded.Length;
        }
        output.resize(start + static_cast<std::size_t>(out - first));
        done += count;
    }
}

AnsiText EncodeForLua(const AnsiText& input) {
    AnsiText output;
    // One exact allocation: a text of letters grows fourfold, and reserving
    // that much blindly would waste as much again for plain Latin text.
    output.reserve(EncodedSize(input));
    AppendEncodedForLua(output, input);
    return output;
}
