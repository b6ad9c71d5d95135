#include "encoder/internal/VectorEncoders.h"

#ifdef VORNELIK_SSE2_ENCODER

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "encoder/CharTables.h"
#include "encoder/internal/PlainEncoder.h"

namespace encoder_detail {

namespace {

// The vectors test ranges instead of looking bytes up: copied are the
// printable ASCII bytes but the apostrophe and the underscore, and № above
// them. The build checks the ranges against the table that decides.
constexpr int FirstCopied = 0x20;
constexpr int LastCopied = 0x7E;
constexpr int Apostrophe = 0x27;
constexpr int Underscore = 0x5F;
constexpr int Numero = 0xB9;
constexpr bool CopiedByRanges(int b) {
    return (b >= FirstCopied && b <= LastCopied && b != Apostrophe && b != Underscore) || b == Numero;
}
static_assert([] {
    for (std::size_t b = 0; b < 256; ++b)
        if (CopiedByRanges(static_cast<int>(b)) != (EncodedBytes[b].Length == 1)) return false;
    return true;
}());

constexpr std::size_t CopiedLength = 1;
constexpr std::size_t EscapeLength = 4;
static_assert(EncodedBytes['a'].Length == CopiedLength && EncodedBytes[0].Length == EscapeLength);

constexpr char Byte(int value) { return static_cast<char>(static_cast<unsigned char>(value)); }

// All ones in each byte that is copied as it is. The signed comparisons
// leave every byte above ASCII out of the range.
inline __m128i CopiedBytes(__m128i x) {
    const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(Byte(FirstCopied - 1))),
                                          _mm_cmplt_epi8(x, _mm_set1_epi8(Byte(LastCopied + 1))));
    const __m128i left = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(Byte(Apostrophe))),
                                      _mm_cmpeq_epi8(x, _mm_set1_epi8(Byte(Underscore))));
    return _mm_or_si128(_mm_andnot_si128(left, inRange), _mm_cmpeq_epi8(x, _mm_set1_epi8(Byte(Numero))));
}

}  // namespace

// Without a byte shuffle the escapes cannot be squeezed together for less
// than the plain loop pays, so SSE2 only copies the blocks that need no
// escape, common in code and Latin text, in one store each.
std::size_t EncodeBlocksSse2(const char* in, std::size_t count, char*& out) {
    char* o = out;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(CopiedBytes(x)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
            o += 16;
        } else {
            o = EncodePlain(in + i, 16, o);
        }
    }
    out = o;
    return i;
}

#ifdef VORNELIK_AVX2_ENCODER

namespace {

#define VORNELIK_AVX2 __attribute__((target("avx2"), always_inline)) inline

VORNELIK_AVX2 __m256i CopiedBytes(__m256i x) {
    const __m256i inRange = _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(Byte(FirstCopied - 1))),
                                             _mm256_cmpgt_epi8(_mm256_set1_epi8(Byte(LastCopied + 1)), x));
    const __m256i left = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(Byte(Apostrophe))),
                                         _mm256_cmpeq_epi8(x, _mm256_set1_epi8(Byte(Underscore))));
    return _mm256_or_si256(_mm256_andnot_si256(left, inRange), _mm256_cmpeq_epi8(x, _mm256_set1_epi8(Byte(Numero))));
}

// The marker and the digit '0' in one 16-bit lane, memory order, and two '0's.
constexpr short MarkerAndZero = static_cast<short>(EscapeMarker | '0' << 8);
constexpr short TwoZeros = static_cast<short>('0' | '0' << 8);

// Sixteen bytes, one a 16-bit lane, to the first and the last two bytes of
// what each is written as: the byte itself, or its escape. A copied byte's
// other bytes are left as they fall, since the squeeze keeps only its first.
// Division by ten is a multiplication by 6554 / 65536, exact below 1000;
// tens and units go into one lane as tens + 256 * units, which is
// 256 * value - 2559 * (value / 10) - 10 * hundreds.
struct Halves {
    __m256i First;
    __m256i Last;
};
VORNELIK_AVX2 Halves WrittenHalves(__m256i value, __m256i copied) {
    const __m256i tenth = _mm256_set1_epi16(6554);
    const __m256i tensAll = _mm256_mulhi_epu16(value, tenth);
    const __m256i hundreds = _mm256_mulhi_epu16(tensAll, tenth);
    const __m256i tensAndUnits =
        _mm256_sub_epi16(_mm256_slli_epi16(value, 8), _mm256_add_epi16(_mm256_mullo_epi16(tensAll, _mm256_set1_epi16(2559)),
                                                                        _mm256_mullo_epi16(hundreds, _mm256_set1_epi16(10))));
    const __m256i first = _mm256_add_epi16(_mm256_set1_epi16(MarkerAndZero), _mm256_slli_epi16(hundreds, 8));
    return {_mm256_blendv_epi8(first, value, copied), _mm256_add_epi16(_mm256_set1_epi16(TwoZeros), tensAndUnits)};
}

constexpr std::size_t WrittenLength(unsigned escapedBit) { return escapedBit != 0 ? EscapeLength : CopiedLength; }

// For two groups of four bytes by their eight escaped bits: how many bytes
// the first group is written as, and both.
struct SqueezeLength {
    std::uint8_t First;
    std::uint8_t Both;
};
constexpr std::array<SqueezeLength, 256> SqueezeLengths = [] {
    std::array<SqueezeLength, 256> lengths{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::size_t first = 0, both = 0;
        for (unsigned k = 0; k < 8; ++k) (k < 4 ? first : both) += WrittenLength(bits >> k & 1);
        lengths[bits] = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first + both)};
    }
    return lengths;
}();

// For two groups of four bytes, one a 128-bit lane of four-byte forms, by
// their eight escaped bits: which bytes of its lane each keeps, in order.
struct alignas(32) Squeeze {
    std::array<char, 32> Keep;
};
constexpr std::array<Squeeze, 256> Squeezes = [] {
    std::array<Squeeze, 256> squeezes{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::array<char, 32>& keep = squeezes[bits].Keep;
        keep.fill(Byte(0x80));  // the shuffle writes a zero there
        for (unsigned lane = 0; lane < 2; ++lane) {
            std::size_t at = 16 * lane;
            for (unsigned k = 0; k < 4; ++k)
                for (std::size_t j = 0; j < WrittenLength(bits >> (4 * lane + k) & 1); ++j)
                    keep[at++] = static_cast<char>(4 * k + j);
        }
    }
    return squeezes;
}();

// Stores eight bytes' forms squeezed: each lane in one store, the second
// where the first one's bytes end.
VORNELIK_AVX2 char* StoreSqueezed(__m256i forms, unsigned escaped, char* out) {
    const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Squeezes[escaped].Keep.data()));
    const __m256i squeezed = _mm256_shuffle_epi8(forms, keep);
    const SqueezeLength length = SqueezeLengths[escaped];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(squeezed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length.First), _mm256_extracti128_si256(squeezed, 1));
    return out + length.Both;
}

// Sixteen bytes' forms, squeezed and stored. The middle two groups of four
// swap places before the bytes widen, so that the unpacks that join each
// byte's halves leave four consecutive bytes in each lane.
VORNELIK_AVX2 char* EncodeSixteen(__m128i x, __m128i copied, unsigned escaped, char* out) {
    const __m256i value = _mm256_cvtepu8_epi16(_mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 2, 0)));
    const __m256i copiedLanes = _mm256_cvtepi8_epi16(_mm_shuffle_epi32(copied, _MM_SHUFFLE(3, 1, 2, 0)));
    const Halves halves = WrittenHalves(value, copiedLanes);
    out = StoreSqueezed(_mm256_unpacklo_epi16(halves.First, halves.Last), escaped & 0xFF, out);
    return StoreSqueezed(_mm256_unpackhi_epi16(halves.First, halves.Last), escaped >> 8 & 0xFF, out);
}

}  // namespace

__attribute__((target("avx2"))) std::size_t EncodeBlocksAvx2(const char* in, std::size_t count, char*& out) {
    char* o = out;
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i copied = CopiedBytes(x);
        const auto escaped = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(copied));
        // Code and Latin text come in long runs that need no escape.
        if (escaped == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), x);
            o += 32;
            continue;
        }
        o = EncodeSixteen(_mm256_castsi256_si128(x), _mm256_castsi256_si128(copied), escaped & 0xFFFF, o);
        o = EncodeSixteen(_mm256_extracti128_si256(x, 1), _mm256_extracti128_si256(copied, 1), escaped >> 16, o);
    }
    // Short texts, such as a run of letters between two other characters,
    // end mostly in a block of sixteen.
    if (i + 16 <= count) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i copied = CopiedBytes(x);
        o = EncodeSixteen(x, copied, ~static_cast<unsigned>(_mm_movemask_epi8(copied)) & 0xFFFF, o);
        i += 16;
    }
    out = o;
    return i;
}

#undef VORNELIK_AVX2

#endif

}  // namespace encoder_detail

#endif
