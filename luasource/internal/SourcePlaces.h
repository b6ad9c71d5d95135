// SourcePlaces: where a text that starts at a known place of a script ends.
#pragma once

#include <string_view>

#include "luasource/Finding.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

// The place after text that starts at a given place.
inline SourcePlace Advance(SourcePlace place, std::string_view text, bool utf8) {
    for (std::size_t i = 0; i < text.size();) {
        if (IsLineBreak(text[i])) {
            i += LineBreakLength(text.substr(i));
            ++place.Line;
            place.Column = 1;
            continue;
        }
        std::size_t lineEnd = i;
        while (lineEnd < text.size() && !IsLineBreak(text[lineEnd])) ++lineEnd;
        place.Column += CountColumns(text.data() + i, text.data() + lineEnd, utf8);
        i = lineEnd;
    }
    place.Offset += text.size();
    return place;
}

}  // namespace luasource
