/*
 * Lists the encoding loops that were built and that the processor can run, and hands each piece of
 * text to one of them.
 */
#include "encoder/EncodePaths.h"

#include "encoder/internal/PlainEncoder.h"
#include "encoder/internal/VectorEncoders.h"

namespace {

std::vector<EncodePath> FindSupported() {
    // Keep slower paths first: ChosenEncodePath takes back(), and Plain keeps the list from being
    // empty.
    std::vector<EncodePath> paths{EncodePath::Plain};
#ifdef VORNELIK_SSE2_ENCODER
    paths.push_back(EncodePath::Sse2);
#endif
#ifdef VORNELIK_AVX2_ENCODER
    if (__builtin_cpu_supports("avx2")) paths.push_back(EncodePath::Avx2);
#endif
    return paths;
}

}  // namespace

std::string_view EncodePathName(EncodePath path) {
    switch (path) {
    case EncodePath::Plain: return "plain";
    case EncodePath::Sse2: return "SSE2";
    case EncodePath::Avx2: return "AVX2";
    }
    return "?";
}

const std::vector<EncodePath>& SupportedEncodePaths() {
    static const std::vector<EncodePath> paths = FindSupported();
    return paths;
}

EncodePath ChosenEncodePath() {
    static const EncodePath chosen = SupportedEncodePaths().back();
    return chosen;
}

char* EncodeBytes([[maybe_unused]] EncodePath path, const char* in, std::size_t count, char* out) {
    // Stays 0 for Plain or a path not built in, so the plain loop then encodes everything.
    std::size_t done = 0;
#ifdef VORNELIK_SSE2_ENCODER
    if (path == EncodePath::Sse2) done = encoder_detail::EncodeBlocksSse2(in, count, out);
#endif
#ifdef VORNELIK_AVX2_ENCODER
    if (path == EncodePath::Avx2) done = encoder_detail::EncodeBlocksAvx2(in, count, out);
#endif
    // Takes over at the first byte the vector loop left, so out must already stand past that
    // loop's output.
    return encoder_detail::EncodePlain(in + done, count - done, out);
}
