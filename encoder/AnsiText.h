// AnsiText: text as windows-1251 bytes, one byte a character, counted by length.
#pragma once

#include <string>

// A plain byte string, so that any byte (NUL included) is a character and the
// standard library's algorithms work on it unchanged.
using AnsiText = std::string;
