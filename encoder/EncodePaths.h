// EncodePaths: the loops that can do EncodeForLua's work, and which of them this processor runs.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Every path writes exactly what Plain writes; Plain is the one that says
// what is right, and the only one for processors without the vector units.
enum class EncodePath { Plain, Sse2, Avx2 };

std::string_view EncodePathName(EncodePath path);

// The paths this build holds and this processor can run, Plain first and
// the fastest last.
const std::vector<EncodePath>& SupportedEncodePaths();

// The fastest supported path, chosen once; EncodeForLua runs it.
EncodePath ChosenEncodePath();

// Encodes count bytes of in to out and returns the end of what it wrote.
// out needs room for four bytes per input byte, whatever the text: the
// vector paths store whole registers and step on by what counts.
char* EncodeBytes(EncodePath path, const char* in, std::size_t count, char* out);
