// Utf8Evidence: how strongly bytes that are valid UTF-8 say they are UTF-8, and not windows-1251 text that happens to read so.
#pragma once

#include <string_view>

#include "codepage/Utf8Walk.h"

namespace codepage::detail {

// Evidence is counted in tenths of a decimal digit: a character worth 22
// is one that text typed at random from windows-1251's repertoire spells by
// chance once in about 10^2.2 tries. Every two-byte UTF-8 character is a
// windows-1251 capital В..Я followed by a sign or a letter such as Ё or џ
// ("Я«", "Р»", "У¦"), which a person may type on purpose; a Cyrillic letter
// takes Р or С first, a character of three or four bytes a small letter and
// two or three signs. Bytes are UTF-8 beyond reasonable doubt when their
// characters together would come by chance less than once in 10^4 tries:
// a word's worth of Cyrillic letters, two dashes, an emoji, not one letter.
inline constexpr int ConvincingUtf8 = 40;

// What one valid character beyond ASCII weighs, given its first two bytes;
// NoText for one that no text holds.
inline constexpr int NoText = -1;
int Utf8Weight(const Utf8Step& step, unsigned char lead, unsigned char second);

// The evidence of valid UTF-8 bytes, its characters' weights added up; 0 where a character is one that no text
// holds (a C1 control: windows-1251 reads its bytes as Ђ..џ after В), and
// for bytes that are no UTF-8. ASCII tells nothing.
int Utf8Evidence(std::string_view bytes);

}  // namespace codepage::detail
