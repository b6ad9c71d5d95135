#include "Utf8ToCp1251Converter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "Cp1251Table.h"
#include "Utf8.h"

namespace codepage {

namespace {

std::uint64_t Pack(const ByteExpansion& expansion) {
    std::uint32_t bytes = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(expansion.Bytes[k]));
        // Stored with memcpy, so the first byte must sit where memory order puts it.
        bytes |= std::endian::native == std::endian::little ? byte << (8 * k) : byte << (24 - 8 * k);
    }
    return bytes | (std::uint64_t{expansion.Length} << 32);
}

void Store(char* out, std::uint64_t packed) {
    const auto bytes = static_cast<std::uint32_t>(packed);
    std::memcpy(out, &bytes, 4);
}

// The fast path looks at each byte together with the one before it, which
// is enough for ASCII and for every two-byte character: that covers Russian
// text but for the dashes, quotes and № of the three-byte range. A
// character is written at its last byte; its lead writes nothing. One entry
// per pair holds what to write:
//   bits 0..31   the expanded bytes, ready to store
//   bit 32       not a case the fast path knows: left to the careful path
//   bits 56..63  how many of the bytes count
// Judging a continuation byte by the byte before it catches a stray one as
// well as a lead without its continuation.
constexpr std::uint64_t Unsure = std::uint64_t{1} << 32;
constexpr int LengthShift = 56;
// A block the fast path cannot vouch for is done again carefully, and a
// dash or № comes every few hundred bytes: small blocks waste the least.
constexpr std::size_t BlockSize = 8;
static_assert(BlockSize % 8 == 0);

bool IsTwoByteLead(unsigned char b) { return b >= 0xC2 && b <= 0xDF; }

std::uint64_t PairEntry(unsigned char before, unsigned char b, const std::array<std::uint64_t, 256>& packed) {
    const auto fast = [&packed](std::size_t byte) {
        const std::uint64_t entry = packed[byte];
        return (entry & 0xFFFFFFFFu) | ((entry >> 32) << LengthShift);
    };
    if (IsTwoByteLead(before)) {
        if (!IsUtf8Continuation(b)) return Unsure;
        const int byte = detail::FromUnicode(((before & 0x1Fu) << 6) | (b & 0x3Fu));
        return byte >= 0 ? fast(static_cast<std::size_t>(byte)) : Unsure;
    }
    if (b < 0x80) return fast(b);
    if (IsTwoByteLead(b)) return 0;
    return Unsure;
}

// Half a megabyte each, so converters with the same expansion share one;
// a filter makes a converter per file and the tests make thousands.
std::shared_ptr<const std::uint64_t[]> PairTable(const ExpansionTable& expansion,
                                                 const std::array<std::uint64_t, 256>& packed) {
    static std::mutex guard;
    static std::vector<std::pair<ExpansionTable, std::shared_ptr<const std::uint64_t[]>>> cache;
    const std::lock_guard<std::mutex> lock(guard);
    for (const auto& [key, table] : cache)
        if (key == expansion) return table;
    std::shared_ptr<std::uint64_t[]> table(new std::uint64_t[65536]);
    std::uint64_t* const entries = table.get();
    for (std::size_t i = 0; i < 65536; ++i)
        entries[i] = PairEntry(static_cast<unsigned char>(i & 0xFF), static_cast<unsigned char>(i >> 8), packed);
    if (cache.size() == 4) cache.erase(cache.begin());
    cache.emplace_back(expansion, table);
    return table;
}

}  // namespace

const ExpansionTable& IdentityExpansion() {
    static const ExpansionTable table = [] {
        ExpansionTable entries{};
        for (std::size_t b = 0; b < entries.size(); ++b) entries[b] = {{static_cast<char>(b), 0, 0, 0}, 1};
        return entries;
    }();
    return table;
}

ConversionError ConversionError::At(const std::string& reason, std::size_t line, std::size_t column) {
    ConversionError error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason,
                          line, column);
    error.Reason = reason;
    return error;
}

Utf8ToCp1251Converter::Utf8ToCp1251Converter(const ExpansionTable& expansion) {
    for (std::size_t b = 0; b < expansion.size(); ++b) {
        packed_[b] = Pack(expansion[b]);
        widest_ = std::max<std::size_t>(widest_, expansion[b].Length);
    }
    pairs_ = PairTable(expansion, packed_);
}

void Utf8ToCp1251Converter::Fail(const unsigned char* bytes, std::size_t count, char32_t code, Place place) const {
    if (count != 0) throw ConversionError::At("invalid UTF-8 sequence " + HexBytes(bytes, count), place.Line, place.Column);
    throw ConversionError::At(CodeName(code) + " has no windows-1251 form", place.Line, place.Column);
}

Utf8ToCp1251Converter::Place Utf8ToCp1251Converter::Locate(std::string_view input, std::size_t offset) const {
    const char* const first = input.data();
    const char* const end = first + offset;
    Place place{line_, column_ + 1};
    const char* lineStart = first;
    // Line breaks are few, so jumping from one to the next beats counting bytes.
    while (const void* found = std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart))) {
        lineStart = static_cast<const char*>(found) + 1;
        ++place.Line;
        place.Column = 1;
    }
    for (const char* c = lineStart; c < end; ++c) place.Column += !IsUtf8Continuation(static_cast<unsigned char>(*c));
    return place;
}

// Lines and columns are counted once per piece, apart from the hot loop,
// which then only has to convert.
void Utf8ToCp1251Converter::Advance(std::string_view input) {
    const Place end = Locate(input, input.size());
    line_ = end.Line;
    column_ = end.Column - 1;
}

void Utf8ToCp1251Converter::Put(int byte, char*& out) const {
    const std::uint64_t packed = packed_[static_cast<std::size_t>(byte)];
    Store(out, packed);
    out += packed >> 32;
}

// Finishes a character whose first bytes came with an earlier piece. Returns
// how many bytes of input it took.
std::size_t Utf8ToCp1251Converter::CompletePending(std::string_view input, char*& out) {
    unsigned char bytes[4];
    std::memcpy(bytes, pending_, pendingSize_);
    const std::size_t taken = std::min(input.size(), 4 - pendingSize_);
    std::memcpy(bytes + pendingSize_, input.data(), taken);
    char32_t code = 0;
    const int length = DecodeUtf8(bytes, pendingSize_ + taken, code);
    // The lead byte was the last character counted before this piece.
    const Place start{line_, column_};
    if (length < 0) Fail(bytes, static_cast<std::size_t>(-length), 0, start);
    if (length == 0) {
        std::memcpy(pending_ + pendingSize_, input.data(), taken);
        pendingSize_ += taken;
        return taken;
    }
    const int byte = detail::FromUnicode(code);
    if (byte < 0) Fail(nullptr, 0, code, start);
    Put(byte, out);
    const std::size_t used = static_cast<std::size_t>(length) - pendingSize_;
    pendingSize_ = 0;
    return used;
}

// Converts whole blocks without a branch per character: every byte stores
// four bytes, and only a character's last byte moves the output on. Starts
// after a character's end (i > 0) and stops at one, before a block it cannot
// vouch for or near the end.
std::size_t Utf8ToCp1251Converter::FastRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const {
    const std::uint64_t* const pairs = pairs_.get();
    std::uint64_t flags = 0;
    char* o = out;
    const auto step = [&](unsigned pair) {
        const std::uint64_t entry = pairs[pair];
        Store(o, entry);
        o += entry >> LengthShift;
        flags |= entry;
    };
    const std::size_t start = i;
    while (i + BlockSize <= n) {
        o = out;
        flags = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Whole words in registers: the stores through o could otherwise
            // alias the input and force every byte to be read again.
            for (std::size_t j = i; j < i + BlockSize; j += 8) {
                std::uint64_t word;
                std::memcpy(&word, p + j - 1, 8);
                const unsigned last = p[j + 7];
                for (unsigned k = 0; k < 56; k += 8) step(static_cast<unsigned>(word >> k) & 0xFFFF);
                step(static_cast<unsigned>(word >> 56) | (last << 8));
            }
        } else {
            for (std::size_t j = i; j < i + BlockSize; ++j) step(p[j - 1] | (static_cast<unsigned>(p[j]) << 8));
        }
        if ((flags & Unsure) != 0) break;
        out = o;
        i += BlockSize;
    }
    // A lead at the very end has written nothing yet: its character is the
    // careful path's to finish.
    if (i > start && IsTwoByteLead(p[i - 1])) --i;
    return i;
}

// Character by character, every case: converts the characters that begin
// before limit, keeps a character cut off by the end of input, and throws at
// the first fault.
std::size_t Utf8ToCp1251Converter::CarefulRun(std::string_view input, std::size_t i, std::size_t limit, char*& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    while (i < limit) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            Put(lead, out);
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = DecodeUtf8(p + i, n - i, code);
        if (length < 0) Fail(p + i, static_cast<std::size_t>(-length), 0, Locate(input, i));
        if (length == 0) {
            pendingSize_ = n - i;
            std::memcpy(pending_, p + i, pendingSize_);
            return n;
        }
        const int byte = detail::FromUnicode(code);
        if (byte < 0) Fail(nullptr, 0, code, Locate(input, i));
        Put(byte, out);
        i += static_cast<std::size_t>(length);
    }
    return i;
}

std::size_t Utf8ToCp1251Converter::Feed(std::string_view input, char* const first) {
    char* out = first;
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t n = input.size();
    std::size_t i = pendingSize_ != 0 ? CompletePending(input, out) : 0;
    if (i == 0 && n != 0) i = CarefulRun(input, 0, 1, out);  // the fast path needs a byte before it
    while (i < n) {
        i = FastRun(p, i, n, out);
        i = CarefulRun(input, i, std::min(n, i + BlockSize), out);
    }
    Advance(input);
    return static_cast<std::size_t>(out - first);
}

void Utf8ToCp1251Converter::Feed(std::string_view input, std::string& output) {
    const std::size_t start = output.size();
    output.resize(start + Room(input.size()));
    output.resize(start + Feed(input, output.data() + start));
}

void Utf8ToCp1251Converter::Finish() {
    if (pendingSize_ == 0) return;
    throw ConversionError::At("incomplete UTF-8 sequence " + HexBytes(pending_, pendingSize_) + " at the end of the text",
                              line_, column_);
}

}  // namespace codepage
