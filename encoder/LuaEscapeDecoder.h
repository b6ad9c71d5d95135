// LuaEscapeDecoder: turns decimal escapes back into the bytes they stand for, piece by piece.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "encoder/AnsiText.h"
#include "encoder/DecimalEscape.h"

// Reads escapes as Lua reads decimal ones: the marker followed by one to three
// digits whose value is at most 255 becomes that byte; anything else is copied
// unchanged. An escape cut off at the end of one piece is finished by the next.
class LuaEscapeDecoder {
public:
    void Feed(std::string_view input, AnsiText& output);
    // Completes an escape still open at the very end of the text.
    void Finish(AnsiText& output);

private:
    void Write(DecimalDigits read, AnsiText& output);

    // The marker has been seen and pendingSize_ digits after it (0..2), kept
    // until the escape's end is known.
    bool inEscape_ = false;
    std::array<char, 3> pending_{};
    std::size_t pendingSize_ = 0;
};
