#include "codepage/Utf8LetterRuns.h"

// Only AVX2 (with its byte shuffle) squeezes the leads out for less than the
// pair path pays: SSE2 alone, storing the bytes one by one, measured slower.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORNELIK_AVX2_LETTERS 1
#endif

#ifdef VORNELIK_AVX2_LETTERS
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#endif

#include "codepage/internal/Cp1251Table.h"
#include "codepage/Unicode.h"

namespace codepage {

#ifdef VORNELIK_AVX2_LETTERS

namespace {

// А..п are D0 90..D0 BF and р..я are D1 80..D1 8F; each is its second byte
// plus an offset in windows-1251. The build checks the ranges against the
// code page.
constexpr unsigned char FirstHalfLead = 0xD0;
constexpr unsigned char SecondHalfLead = 0xD1;
constexpr unsigned char FirstHalfLow = 0x90;   // after D0: 90..BF
constexpr unsigned char SecondHalfHigh = 0x8F; // after D1: 80..8F
constexpr unsigned char FirstHalfOffset = 0x30;
constexpr unsigned char SecondHalfOffset = 0x70;
static_assert([] {
    for (unsigned second = 0x80; second <= 0xBF; ++second) {
        const char32_t afterFirst = (FirstHalfLead & 0x1Fu) << 6 | (second & 0x3Fu);
        const char32_t afterSecond = (SecondHalfLead & 0x1Fu) << 6 | (second & 0x3Fu);
        const bool letterFirst = second >= FirstHalfLow;
        const bool letterSecond = second <= SecondHalfHigh;
        if (letterFirst && afterFirst - 0x410 + 0xC0 != ((second + FirstHalfOffset) & 0xFF)) return false;
        if (letterSecond && afterSecond - 0x410 + 0xC0 != ((second + SecondHalfOffset) & 0xFF)) return false;
        if (letterFirst != (afterFirst >= 0x410 && afterFirst <= 0x44F)) return false;
        if (letterSecond != (afterSecond >= 0x410 && afterSecond <= 0x44F)) return false;
    }
    return true;
}());

// Ё and ё, and the quotes « », common in Russian text, are taken too.
constexpr unsigned char CapitalYo = 0x81;  // after D0
constexpr unsigned char SmallYo = 0x91;    // after D1
constexpr unsigned char YoOffset = 0x27;
constexpr unsigned char QuoteLead = 0xC2;
constexpr unsigned char OpeningQuote = 0xAB;  // after C2, the same byte in windows-1251
constexpr unsigned char ClosingQuote = 0xBB;
constexpr int FromPair(unsigned lead, unsigned second) { return detail::FromUnicode((lead & 0x1Fu) << 6 | (second & 0x3Fu)); }
static_assert(FromPair(FirstHalfLead, CapitalYo) == CapitalYo + YoOffset);
static_assert(FromPair(SecondHalfLead, SmallYo) == SmallYo + YoOffset);
static_assert(FromPair(QuoteLead, OpeningQuote) == OpeningQuote && FromPair(QuoteLead, ClosingQuote) == ClosingQuote);

constexpr char Byte(int value) { return static_cast<char>(static_cast<unsigned char>(value)); }

// What one block says: which bytes are in a run the vectors vouch for (bit
// k for byte k), which of them write a byte, and the bytes they write.
struct Block {
    std::uint32_t Vouched;
    std::uint32_t Writes;
    __m256i Bytes;
};

// How much of a block to take, given its bits: up to the first byte it
// cannot vouch for, and not a lead whose second byte lies past that.
inline std::size_t Taken(std::uint32_t vouched, std::uint32_t writes, std::size_t size) {
    std::size_t taken = vouched == 0xFFFFFFFFu >> (32 - size) ? size : static_cast<std::size_t>(std::countr_one(vouched));
    if (taken > 0 && (writes >> (taken - 1) & 1) == 0) --taken;
    return taken;
}

// A character the vectors leave, such as a dash, a quote or ё, by the code
// page's own table, so that a run goes on past it: its length, or 0 where
// it is a fault, is cut short by n, or has no windows-1251 byte.
inline std::size_t ConvertOne(const unsigned char* p, std::size_t n, char*& out) {
    if (*p < 0x80) return 0;  // ASCII after a lead: the lead's fault
    char32_t code = 0;
    const int length = DecodeUtf8(p, n, code);
    if (length <= 0) return 0;
    const int byte = detail::FromUnicode(code);
    if (byte < 0) return 0;
    *out++ = static_cast<char>(byte);
    return static_cast<std::size_t>(length);
}

// Bytes k..k+7 kept by each of 256 masks: their places, in order.
constexpr std::array<std::uint64_t, 256> KeptPlaces = [] {
    std::array<std::uint64_t, 256> places{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned at = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (mask >> k & 1) places[mask] |= std::uint64_t{k} << (8 * at++);
    }
    return places;
}();
constexpr std::uint64_t SecondHalf = 0x0808080808080808u;

#define VORNELIK_AVX2 __attribute__((target("avx2,popcnt"), always_inline)) inline

// All ones where a byte is value.
VORNELIK_AVX2 __m256i Is(__m256i bytes, unsigned char value) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(Byte(value))); }

VORNELIK_AVX2 Block ReadBlock(const unsigned char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i start = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0);
    const __m256i before = _mm256_andnot_si256(start, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)));
    const __m256i afterFirst = Is(before, FirstHalfLead);
    const __m256i afterSecond = Is(before, SecondHalfLead);
    const __m256i afterQuoteLead = Is(before, QuoteLead);
    const __m256i lead = _mm256_or_si256(_mm256_or_si256(Is(v, FirstHalfLead), Is(v, SecondHalfLead)), Is(v, QuoteLead));
    const __m256i ascii = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(-1));
    // Signed, the second bytes 80..BF are the lowest values of all.
    const __m256i firstHalf =
        _mm256_and_si256(afterFirst, _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(Byte(FirstHalfLow - 1))),
                                                      _mm256_cmpgt_epi8(_mm256_set1_epi8(Byte(0xC0)), v)));
    const __m256i secondHalf =
        _mm256_and_si256(afterSecond, _mm256_cmpgt_epi8(_mm256_set1_epi8(Byte(SecondHalfHigh + 1)), v));
    const __m256i yo = _mm256_or_si256(_mm256_and_si256(afterFirst, Is(v, CapitalYo)), _mm256_and_si256(afterSecond, Is(v, SmallYo)));
    const __m256i quote = _mm256_and_si256(afterQuoteLead, _mm256_or_si256(Is(v, OpeningQuote), Is(v, ClosingQuote)));
    const __m256i afterLead = _mm256_or_si256(_mm256_or_si256(afterFirst, afterSecond), afterQuoteLead);
    const __m256i starts = _mm256_andnot_si256(afterLead, _mm256_or_si256(ascii, lead));
    const __m256i vouched =
        _mm256_or_si256(_mm256_or_si256(starts, quote), _mm256_or_si256(_mm256_or_si256(firstHalf, secondHalf), yo));
    const __m256i offsets = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(firstHalf, _mm256_set1_epi8(Byte(FirstHalfOffset))),
                                                            _mm256_and_si256(secondHalf, _mm256_set1_epi8(Byte(SecondHalfOffset)))),
                                            _mm256_and_si256(yo, _mm256_set1_epi8(Byte(YoOffset))));
    const __m256i bytes = _mm256_add_epi8(v, offsets);
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(vouched)),
            ~static_cast<std::uint32_t>(_mm256_movemask_epi8(lead)), bytes};
}

// Sixteen bytes with the leads squeezed out: each half of eight in one store.
VORNELIK_AVX2 char* StoreKept(__m128i bytes, unsigned writes, char* out) {
    const unsigned low = writes & 0xFF, high = writes >> 8 & 0xFF;
    const __m128i places = _mm_set_epi64x(static_cast<long long>(KeptPlaces[high] + SecondHalf),
                                          static_cast<long long>(KeptPlaces[low]));
    const __m128i kept = _mm_shuffle_epi8(bytes, places);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), kept);
    out += std::popcount(low);
    // Not movhpd: its intrinsic stores through a double, which must be aligned.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(kept, kept));
    return out + std::popcount(high);
}

}  // namespace

__attribute__((target("avx2,popcnt"))) std::size_t ConvertLetterRunAvx2(const unsigned char* p, std::size_t n,
                                                                         char*& out) {
    char* o = out;
    std::size_t i = 0;
    while (i + 32 <= n) {
        const Block block = ReadBlock(p + i);
        const std::size_t taken = Taken(block.Vouched, block.Writes, 32);
        // The stores may write past what the taken bytes convert to; only
        // the count moves on by what they do.
        const std::uint32_t writes = taken == 32 ? block.Writes : block.Writes & ((std::uint32_t{1} << taken) - 1);
        char* const start = o;
        StoreKept(_mm256_extracti128_si256(block.Bytes, 1), writes >> 16,
                  StoreKept(_mm256_castsi256_si128(block.Bytes), writes & 0xFFFF, o));
        o = start + std::popcount(writes);
        i += taken;
        if (taken >= 31) continue;
        const std::size_t one = ConvertOne(p + i, n - i, o);
        if (one == 0) break;
        i += one;
    }
    out = o;
    return i;
}

#undef VORNELIK_AVX2

#endif

namespace {

std::vector<Utf8Path> FindSupported() {
    std::vector<Utf8Path> paths{Utf8Path::Plain};
#ifdef VORNELIK_AVX2_LETTERS
    if (__builtin_cpu_supports("avx2")) paths.push_back(Utf8Path::Avx2);
#endif
    return paths;
}

}  // namespace

std::string_view Utf8PathName(Utf8Path path) {
    switch (path) {
    case Utf8Path::Plain: return "plain";
    case Utf8Path::Avx2: return "AVX2";
    }
    return "?";
}

const std::vector<Utf8Path>& SupportedUtf8Paths() {
    static const std::vector<Utf8Path> paths = FindSupported();
    return paths;
}

Utf8Path ChosenUtf8Path() {
    static const Utf8Path chosen = SupportedUtf8Paths().back();
    return chosen;
}

std::size_t ConvertLetterRun(Utf8Path path, const unsigned char* p, std::size_t n, char*& out) {
#ifdef VORNELIK_AVX2_LETTERS
    if (path == Utf8Path::Avx2) return ConvertLetterRunAvx2(p, n, out);
#endif
    (void)path, (void)p, (void)n, (void)out;
    return 0;
}

}  // namespace codepage
