// EncodeForLua: windows-1251 text to the form a Lua string literal can carry in ASCII.
#pragma once

#include "AnsiText.h"

// The 64 letters 0xC0..0xFF become \192..\255; the pass-through tables are
// copied; every other byte becomes a three-digit escape of its own value.
// Cannot fail except by running out of memory.
AnsiText EncodeForLua(const AnsiText& input);
