#include "encoder/EncodeForLua.h"

#include <algorithm>

namespace {

// Zero-filling by resize is cheap only while it stays in the first-level
// cache, so the output grows by this many input bytes' worth at a time.
constexpr std::size_t BlockSize = 4096;

}  // namespace

void AppendEncodedForLua(AnsiText& output, std::string_view input) {
    AppendEncodedForLua(output, input, ChosenEncodePath());
}

void AppendEncodedForLua(AnsiText& output, std::string_view input, EncodePath path) {
    for (std::size_t done = 0; done < input.size();) {
        const std::size_t count = std::min(BlockSize, input.size() - done);
        const std::size_t start = output.size();
        output.resize(start + 4 * count);  // no byte grows past four
        char* const first = output.data() + start;
        char* const last = EncodeBytes(path, input.data() + done, count, first);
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
