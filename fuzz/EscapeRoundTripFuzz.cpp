// Fuzz target: the escapes read back to the text, re-encoding changes nothing, and the output is
// printable ASCII but for №; the encoder and the decoder each against the rule written out here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoder/EncodeForLua.h"
#include "encoder/LuaEscapeDecoder.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr char Numero = '\xB9';

// What the README's table copies: Latin letters, digits, space, this
// punctuation and the backslash, and № as its one windows-1251 byte.
bool Copied(char c) {
    const std::string_view punctuation = "~`!@#$%^&*()-=[]{}\\|;:\",./<>?+";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == Numero || punctuation.find(c) != std::string_view::npos;
}

// Every other byte, the letters included, is the marker and its value in three digits.
std::string ReferenceEncode(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (Copied(c)) {
            out += c;
            continue;
        }
        const auto value = static_cast<unsigned char>(c);
        out += '\\';
        out += static_cast<char>('0' + value / 100);
        out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
    }
    return out;
}

// Lua's decimal escape: the marker and one to three digits. One above 255
// is an error to Lua; the decoder leaves it as written.
std::string ReferenceDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        std::size_t end = i + 1;
        int value = 0;
        while (end < text.size() && end < i + 4 && text[end] >= '0' && text[end] <= '9')
            value = value * 10 + (text[end++] - '0');
        if (end == i + 1 || value > 255) {
            out.append(text.substr(i, end - i));
        } else {
            out += static_cast<char>(value);
        }
        i = end;
    }
    return out;
}

// Cut where the caller says, or at the end of a shorter text.
std::string Decode(std::string_view text, std::size_t cut) {
    cut = std::min(cut, text.size());
    LuaEscapeDecoder decoder;
    std::string out;
    decoder.Feed(text.substr(0, cut), out);
    decoder.Feed(text.substr(cut), out);
    decoder.Finish(out);
    return out;
}

bool PrintableOrNumero(std::string_view text) {
    for (char c : text)
        if (c != Numero && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // A cut chosen by the input itself, so the fuzzer can move it.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

    const std::string encoded = EncodeForLua(input);
    fuzz::Require(encoded == ReferenceEncode(input), "encoding follows the rule",
                  fuzz::Difference(ReferenceEncode(input), encoded));
    fuzz::Require(PrintableOrNumero(encoded), "the output is printable ASCII or №", fuzz::Shown(encoded));
    fuzz::Require(EncodeForLua(encoded) == encoded, "encoding its own output changes nothing", fuzz::Shown(input));
    std::string pieces;
    AppendEncodedForLua(pieces, std::string_view(input).substr(0, cut));
    AppendEncodedForLua(pieces, std::string_view(input).substr(cut));
    fuzz::Require(pieces == encoded, "encoding in two pieces gives the same", fuzz::Difference(encoded, pieces));

    std::string plain;  // the input without its backslashes
    for (char c : input)
        if (c != '\\') plain += c;
    const std::string back = Decode(EncodeForLua(plain), cut);
    fuzz::Require(back == plain, "decoding the encoding gives the text back", fuzz::Difference(plain, back));

    const std::string decoded = Decode(input, cut);
    fuzz::Require(decoded == ReferenceDecode(input), "decoding reads escapes as Lua does",
                  fuzz::Difference(ReferenceDecode(input), decoded));
    return 0;
}
