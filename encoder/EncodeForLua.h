// EncodeForLua: windows-1251 text to the form a Lua string literal can carry in ASCII.
#pragma once

#include <string_view>

#include "encoder/AnsiText.h"
#include "encoder/EncodePaths.h"

// The 64 letters 0xC0..0xFF become \192..\255; the pass-through tables are
// copied; every other byte becomes a three-digit escape of its own value.
// Cannot fail except by running out of memory.
AnsiText EncodeForLua(const AnsiText& input);

// The same, appended to output, so a stream can reuse one buffer. Each byte
// is encoded on its own, so a text may be split anywhere between calls.
void AppendEncodedForLua(AnsiText& output, std::string_view input);
// The same by a path of the caller's choosing, for comparing the paths.
void AppendEncodedForLua(AnsiText& output, std::string_view input, EncodePath path);
