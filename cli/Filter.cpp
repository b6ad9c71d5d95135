#include "Filter.h"

#include "CharTables.h"
#include "Cp1251.h"
#include "EncodeForLua.h"

namespace {

// UTF-8 input is converted and encoded in one pass: the converter writes each
// windows-1251 byte as its escape, already in the output's encoding.
codepage::ExpansionTable EncodingExpansion(Encoding to) {
    codepage::ExpansionTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const EncodedByte& encoded = EncodedBytes[b];
        table[b] = {encoded.Bytes, encoded.Length};
        if (to == Encoding::Utf8 && encoded.Length == 1 && static_cast<unsigned char>(encoded.Bytes[0]) >= 0x80) {
            const std::string utf8 = codepage::Cp1251ToUtf8(std::string_view(encoded.Bytes.data(), 1));
            table[b] = {{}, static_cast<std::uint8_t>(utf8.size())};
            std::copy(utf8.begin(), utf8.end(), table[b].Bytes.begin());
        }
    }
    return table;
}

bool FusedPath(const FilterOptions& options) { return options.From == Encoding::Utf8 && !options.Decode; }

}  // namespace

Filter::Filter(const FilterOptions& options)
    : options_(options),
      converter_(FusedPath(options) ? EncodingExpansion(options.To) : codepage::IdentityExpansion()) {}

std::string_view Filter::Emit() {
    output_.clear();
    if (options_.To == Encoding::Utf8) {
        codepage::AppendCp1251AsUtf8(output_, converted_);
        converted_.clear();
        return output_;
    }
    return converted_;
}

std::string_view Filter::Feed(std::string_view input) {
    if (FusedPath(options_)) {
        const std::size_t room = converter_.Room(input.size());
        if (room > roomSize_) {
            room_ = std::make_unique<char[]>(room);
            roomSize_ = room;
        }
        return {room_.get(), converter_.Feed(input, room_.get())};
    }
    std::string_view ansi = input;
    if (options_.From == Encoding::Utf8) {
        ansi_.clear();
        converter_.Feed(input, ansi_);
        ansi = ansi_;
    }
    converted_.clear();
    if (options_.Decode)
        decoder_.Feed(ansi, converted_);
    else
        AppendEncodedForLua(converted_, ansi);
    return Emit();
}

std::string_view Filter::Finish() {
    if (options_.From == Encoding::Utf8) converter_.Finish();
    converted_.clear();
    if (options_.Decode) decoder_.Finish(converted_);
    return Emit();
}
