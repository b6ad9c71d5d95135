// Utf8LetterRuns: UTF-8 to windows-1251 32 bytes at a time, where the text is ASCII and the letters А..я.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace codepage {

// Every path takes exactly what Plain's converter would write the same
// bytes for; Plain takes nothing and leaves the text to the converter's own
// loops, which check every case and are the ones that say what is right.
enum class Utf8Path { Plain, Avx2 };

std::string_view Utf8PathName(Utf8Path path);

// The paths this build holds and this processor can run, Plain first and
// the fastest last.
const std::vector<Utf8Path>& SupportedUtf8Paths();

// The fastest supported path, chosen once.
Utf8Path ChosenUtf8Path();

// Converts from p on, ASCII, the letters А..я, Ё, ё and the quotes « » by
// the vectors and any other character by the code page's table, and stops at a
// character's end: before a fault or a character without a windows-1251
// byte, or where too little is left for a vector. Returns how many bytes it
// took; out moves on by one byte per character.
// p[-1] must be readable (it is not taken as part of the text), and out
// needs room for as many bytes as it may take.
std::size_t ConvertLetterRun(Utf8Path path, const unsigned char* p, std::size_t n, char*& out);

}  // namespace codepage
