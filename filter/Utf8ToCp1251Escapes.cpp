#include "filter/Utf8ToCp1251Escapes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "codepage/Cp1251.h"
#include "encoder/CharTables.h"
#include "encoder/EncodePaths.h"

namespace filter {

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

}  // namespace

// The fast path writes the escapes too. The copied byte above ASCII (№) is
// left to Put, which writes it in the output's encoding, so one table serves
// both encodings; made once.
Utf8ToCp1251Escapes::Utf8ToCp1251Escapes(Encoding to, codepage::Utf8Path path)
    : Utf8ToCp1251Converter(
          [] {
              static const auto pairs = PairTable([](unsigned char byte) {
                  const EncodedByte& escape = EncodedBytes[byte];
                  return byte >= 0x80 && escape.Length == 1 ? std::uint64_t{0} : Packed(escape);
              });
              return pairs.get();
          }(),
          path),
      escapes_(EscapesIn(to)) {
    NameCharactersIn(to);
}

std::string_view Utf8ToCp1251Escapes::Feed(std::string_view input) {
    const std::size_t room = Room(input.size());
    if (room > roomSize_) {
        room_ = std::make_unique<char[]>(room);
        roomSize_ = room;
    }
    return {room_.get(), Convert(input, room_.get())};
}

// The one byte above ASCII that is copied, not escaped: №.
constexpr unsigned char CopiedAboveAscii = [] {
    for (std::size_t b = 0x80; b < 256; ++b)
        if (EncodedBytes[b].Length == 1) return static_cast<unsigned char>(b);
    return static_cast<unsigned char>(0);
}();
static_assert(CopiedAboveAscii != 0);

// A run is converted a slice at a time into a buffer that stays in the
// first-level cache, and escaped from there by the encoder's vector path of
// the same kind. Only № is written otherwise than the encoder writes it
// when the output is UTF-8, so the run is escaped a stretch between two of
// them at a time.
std::size_t Utf8ToCp1251Escapes::LetterRun(const unsigned char* p, std::size_t i, std::size_t n, char*& out) const {
    constexpr std::size_t SliceSize = 4096;
    const EncodePath encodePath = VectorPath() == codepage::Utf8Path::Avx2 ? EncodePath::Avx2 : EncodePath::Plain;
    const bool numeroOwnForm = escapes_[CopiedAboveAscii] != Packed(EncodedBytes[CopiedAboveAscii]);
    for (;;) {
        char letters[SliceSize];
        char* end = letters;
        const std::size_t slice = std::min(SliceSize, n - i);
        const std::size_t taken = codepage::ConvertLetterRun(VectorPath(), p + i, slice, end);
        for (const char* at = letters; at < end;) {
            const void* numero = numeroOwnForm ? std::memchr(at, CopiedAboveAscii, static_cast<std::size_t>(end - at)) : nullptr;
            const char* stop = numero != nullptr ? static_cast<const char*>(numero) : end;
            out = EncodeBytes(encodePath, at, static_cast<std::size_t>(stop - at), out);
            if (stop == end) break;
            Put(CopiedAboveAscii, out);
            at = stop + 1;
        }
        i += taken;
        // A run stops short of a slice's end only where the text stops it.
        if (taken == 0 || slice - taken >= 32) return i;
    }
}

// Every byte stores four, whatever it expands to, hence the slack at the end.
std::size_t Utf8ToCp1251Escapes::Room(std::size_t inputSize) const { return 4 * (inputSize + 1) + 4; }

// Stores all four bytes, whatever the escape's length, as the fast path does.
void Utf8ToCp1251Escapes::Put(unsigned char byte, char*& out) const {
    const std::uint64_t packed = escapes_[byte];
    const auto bytes = static_cast<std::uint32_t>(packed);
    std::memcpy(out, &bytes, 4);
    out += packed >> 32;
}

}  // namespace filter
