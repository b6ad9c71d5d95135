// Utf8: one character at a time, and the names a message gives to characters and bytes.
#pragma once

#include <cstddef>
#include <string>

namespace codepage {

// Reads the character that starts at a lead byte >= 0x80. Returns its length;
// 0 when the bytes so far are a valid start but the text runs out; minus the
// number of bytes up to and including the first that makes it invalid.
// Overlong forms, surrogates and values past U+10FFFF are invalid.
int DecodeUtf8(const unsigned char* p, std::size_t available, char32_t& code);

void AppendUtf8(std::string& out, char32_t code);

inline bool IsUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// "U+041F"
std::string CodeName(char32_t code);
// "D0 28"
std::string HexBytes(const unsigned char* bytes, std::size_t count);

// windows-1251 byte of a character, or -1 when it has none.
int Cp1251FromUnicode(char32_t code);

}  // namespace codepage
