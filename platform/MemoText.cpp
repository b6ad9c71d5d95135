/*
 * Builds the result in one left-to-right pass; text already normalized comes out unchanged.
 */
#include "MemoText.h"

namespace platform {

AnsiText NormalizeLineBreaks(std::string_view text) {
    AnsiText out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // Takes the LF of a pair too, which would otherwise give a second break.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
