// Unicode: UTF-8 and UTF-16 a character at a time, the U+XXXX name, and whole texts between the two.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace codepage {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

constexpr bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// Reads the character that starts at p, whose lead byte is 0x80 or above.
// Returns its length; 0 when the available bytes are a valid start but too
// few; minus the number of bytes up to and including the first that makes it
// invalid. Overlong forms, surrogates and values past U+10FFFF are invalid.
int DecodeUtf8(const unsigned char* p, std::size_t available, char32_t& code);

constexpr bool IsUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How many bytes a UTF-8 lead announces, by its high bits alone; a
// continuation byte, or any other byte that starts nothing, counts as one,
// for whoever reads it to judge.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The lead at text[i] and the continuation bytes after it, at most as many
// as it announces and none at or past end: a character as far as its bytes
// go, whether or not they make one. For counting and cutting, not decoding.
constexpr std::size_t Utf8Span(std::string_view text, std::size_t i, std::size_t end) {
    const std::size_t most = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
    std::size_t length = 1;
    while (length < most && i + length < end && IsUtf8Continuation(static_cast<unsigned char>(text[i + length]))) ++length;
    return length;
}

// Writes code at out as one to four bytes and returns how many. Inline,
// because converting a text to UTF-8 calls it for every character, and
// constexpr, so that U+FFFD's bytes below are made by it.
constexpr std::size_t EncodeUtf8(char32_t code, char* out) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code < 0x80) {
        out[0] = byte(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = byte(0xC0 | (code >> 6));
        out[1] = byte(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = byte(0xE0 | (code >> 12));
        out[1] = byte(0x80 | ((code >> 6) & 0x3F));
        out[2] = byte(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (code >> 18));
    out[1] = byte(0x80 | ((code >> 12) & 0x3F));
    out[2] = byte(0x80 | ((code >> 6) & 0x3F));
    out[3] = byte(0x80 | (code & 0x3F));
    return 4;
}
void AppendUtf8(std::string& out, char32_t code);

// U+FFFD's three bytes, which the writers put where a text holds bytes that
// are no character, and which the server looks for to tell that an editor did so.
inline constexpr std::array<char, 3> ReplacementUtf8Bytes = [] {
    char bytes[4] = {};
    EncodeUtf8(ReplacementCharacter, bytes);
    return std::array<char, 3>{bytes[0], bytes[1], bytes[2]};
}();
inline constexpr std::string_view ReplacementUtf8{ReplacementUtf8Bytes.data(), ReplacementUtf8Bytes.size()};

// Reads the character at text[i] and steps i past it: a surrogate pair is one
// character; an unpaired surrogate comes back as itself, for the caller to
// refuse or replace.
char32_t NextUtf16(std::u16string_view text, std::size_t& i);
// A character above U+FFFF as a surrogate pair.
void AppendUtf16(std::u16string& out, char32_t code);

// "U+0410", "U+1F600": how an error message names a character.
std::string CodeName(char32_t code);
// "D0 28": how an error message names bytes that are no character.
std::string HexBytes(const unsigned char* bytes, std::size_t count);

// Never fail: each invalid byte and each unpaired surrogate becomes U+FFFD,
// because these texts (captions, titles, messages) are shown, not encoded.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace codepage
