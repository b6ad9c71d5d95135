// VectorEncoders: EncodeForLua's loop sixteen bytes at a time, with SSE2 or with AVX2.
#pragma once

#include <cstddef>

// Which of them this build holds: none on processors that may lack SSE2
// (32-bit x86), and AVX2 only where the compiler can target it function by
// function and the processor is asked at run time.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define VORNELIK_SSE2_ENCODER 1
#if defined(__x86_64__)
#define VORNELIK_AVX2_ENCODER 1
#endif
#endif

namespace encoder_detail {

// Each encodes whole blocks (16 or 32 bytes) and leaves the rest to the
// caller: it returns how many bytes of in it took, and moves out on. out
// needs room for four bytes per input byte.
std::size_t EncodeBlocksSse2(const char* in, std::size_t count, char*& out);
std::size_t EncodeBlocksAvx2(const char* in, std::size_t count, char*& out);

}  // namespace encoder_detail
