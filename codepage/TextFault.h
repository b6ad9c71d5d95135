// TextFault: a fault in a text (bytes that are no character, one with no form, a script's syntax) at its place.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "codepage/Encoding.h"
#include "codepage/TextPlace.h"

namespace codepage {

// A text that cannot be read or written whole. The message names the
// offending character (as U+XXXX) or bytes and where they stand.
class TextFault : public std::runtime_error {
public:
    TextFault(const std::string& what, TextPlace where) : std::runtime_error(what), Where(where), Reason(what) {}
    // what() reads "line L, column C: reason"; Reason alone is for callers
    // that state the place in their own form, such as FILE:LINE:COLUMN.
    static TextFault At(const std::string& reason, TextPlace where);
    // Bytes that are no UTF-8 character; atEnd: the text ended inside one.
    // Marked as such, since read as windows-1251 the same text would have none.
    static TextFault NotUtf8(const unsigned char* bytes, std::size_t count, bool atEnd, TextPlace where);
    TextPlace Where;
    std::string Reason;
    bool InvalidUtf8 = false;
};

// The words of each fault, wherever it is found, so that every reader of a
// text says the same thing of the same bytes.

// "invalid UTF-8 sequence D0 28"
std::string InvalidUtf8Sequence(const unsigned char* bytes, std::size_t count);
// "incomplete UTF-8 sequence D0 at the end of the text"
std::string IncompleteUtf8Sequence(const unsigned char* bytes, std::size_t count);
// "'中' (U+4E2D) has no windows-1251 form", the character named as
// CharacterName names it in the encoding the message is read in.
std::string NoWindows1251Form(char32_t code, Encoding shownIn);
// "unpaired surrogate U+D800"
std::string UnpairedSurrogate(char32_t code);

}  // namespace codepage
