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

}  // namespace

// The fast path writes the escapes too. The copied byte above ASCII (№) is
// left to Put, which writes it in the output's encoding, so one table serves
// both encodings; made once.
Utf8ToLuaEscapes::Utf8ToLuaEscapes(Encoding to)
    : Utf8ToCp1251Converter([] {
          static const auto pairs = PairTable([](unsigned char byte) {
              const EncodedByte& escape = EncodedBytes[byte];
              return byte >= 0x80 && escape.Length == 1 ? std::uint64_t{0} : Packed(escape);
          });
          return pairs.get();
      }()),
      escapes_(EscapesIn(to)) {
    NameCharactersIn(to);
}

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

// Stores all four bytes, whatever the escape's length, as the fast path does.
void Utf8ToLuaEscapes::Put(unsigned char byte, char*& out) const {
    const std::uint64_t packed = escapes_[byte];
    const auto bytes = static_cast<std::uint32_t>(packed);
    std::memcpy(out, &bytes, 4);
    out += packed >> 32;
}
