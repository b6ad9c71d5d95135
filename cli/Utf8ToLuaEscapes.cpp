#include "Utf8ToLuaEscapes.h"

#include <cstring>
#include <string>

#include "CharTables.h"
#include "Cp1251.h"

namespace {

using PackedTable = std::array<std::uint64_t, 256>;

// The encoder's escapes, with a copied byte above ASCII written in UTF-8
// when that is the output's encoding.
PackedTable Escapes(Encoding to) {
    PackedTable packed{};
    for (std::size_t b = 0; b < packed.size(); ++b) {
        EncodedByte entry = EncodedBytes[b];
        if (to == Encoding::Utf8 && entry.Length == 1 && b >= 0x80) {
            const std::string utf8 = codepage::Cp1251ToUtf8(std::string(1, static_cast<char>(b)));
            entry = {{}, static_cast<std::uint8_t>(utf8.size())};
            utf8.copy(entry.Bytes.data(), utf8.size());
        }
        packed[b] = Packed(entry);
    }
    return packed;
}

const PackedTable& EscapesIn(Encoding to) {
    static const PackedTable utf8 = Escapes(Encoding::Utf8);
    static const PackedTable cp1251 = Escapes(Encoding::Cp1251);
    return to == Encoding::Utf8 ? utf8 : cp1251;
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
//   bits 0..31   the escape's bytes, ready to store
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
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The copied byte above ASCII (№) is left to the careful path, which writes
// it in the output's encoding, so one table serves both encodings.
std::uint64_t PairEntry(unsigned char before, unsigned char b) {
    const auto write = [](int byte) {
        const EncodedByte& escape = EncodedBytes[static_cast<std::size_t>(byte)];
        if (byte >= 0x80 && escape.Length == 1) return Unsure;
        const std::uint64_t entry = Packed(escape);
        return (entry & 0xFFFFFFFFu) | ((entry >> 32) << LengthShift);
    };
    if (IsTwoByteLead(before)) {
        if (!IsContinuation(b)) return Unsure;
        const int byte = codepage::Cp1251FromUnicode(((before & 0x1Fu) << 6) | (b & 0x3Fu));
        return byte >= 0 ? write(byte) : Unsure;
    }
    if (b < 0x80) return write(b);
    if (IsTwoByteLead(b)) return 0;
    return Unsure;
}

// Indexed by the byte before and the byte, half a megabyte, made once.
const std::uint64_t* Pairs() {
    static const std::unique_ptr<std::uint64_t[]> table = [] {
        auto entries = std::make_unique<std::uint64_t[]>(65536);
        for (std::size_t i = 0; i < 65536; ++i)
            entries[i] = PairEntry(static_cast<unsigned char>(i & 0xFF), static_cast<unsigned char>(i >> 8));
        return entries;
    }();
    return table.get();
}

}  // namespace

Utf8ToLuaEscapes::Utf8ToLuaEscapes(Encoding to) : escapes_(EscapesIn(to)), pairs_(Pairs()) {}

std::string_view Utf8ToLuaEscapes::Feed(std::string_view input) {
    const std::size_t room = Room(input.size());
    if (room > roomSize_) {
        room_ = std::make_unique<char[]>(room);
        roomSize_ = room;
    }
    return {room_.get(), Convert(input, room_.get())};
}

// Every byte stores four, whatever it expands to, hence the slack at the end.
std::size_t Utf8ToLuaEscapes::Room(std::size_t inputSize) const { return 4 * (inputSize + 1) + 4; }

void Utf8ToLuaEscapes::Put(unsigned char byte, char*& out) const {
    const std::uint64_t packed = escapes_[byte];
    Store(out, packed);
    out += packed >> 32;
}

// Converts whole blocks without a branch per character: every byte stores
// four bytes, and only a character's last byte moves the output on. Stops at
// a character's end, before a block it cannot vouch for or near the end.
std::size_t Utf8ToLuaEscapes::FastRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const {
    const std::uint64_t* const pairs = pairs_;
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
        // Whole words in registers: the stores through o could otherwise
        // alias the input and force every byte to be read again.
        for (std::size_t j = i; j < i + BlockSize; j += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + j - 1, 8);
            const unsigned last = p[j + 7];
            for (unsigned k = 0; k < 56; k += 8) step(static_cast<unsigned>(word >> k) & 0xFFFF);
            step(static_cast<unsigned>(word >> 56) | (last << 8));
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
