/*
 * Builds the wording of text faults and the exceptions that carry it. NotUtf8 picks one of two
 * wordings by atEnd and hands it to At, which puts the line and column in front.
 */
#include "codepage/TextFault.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"

namespace codepage {

TextFault TextFault::At(const std::string& reason, TextPlace where) {
    TextFault fault("line " + std::to_string(where.Line) + ", column " + std::to_string(where.Column) + ": " + reason,
                    where);
    // The constructor has copied the whole message into Reason, so it is cut back here; otherwise
    // a caller that prints its own place would show the place twice.
    fault.Reason = reason;
    return fault;
}

TextFault TextFault::NotUtf8(const unsigned char* bytes, std::size_t count, bool atEnd, TextPlace where) {
    TextFault fault = At(atEnd ? IncompleteUtf8Sequence(bytes, count) : InvalidUtf8Sequence(bytes, count), where);
    fault.InvalidUtf8 = true;
    return fault;
}

std::string InvalidUtf8Sequence(const unsigned char* bytes, std::size_t count) {
    return "invalid UTF-8 sequence " + HexBytes(bytes, count);
}

std::string IncompleteUtf8Sequence(const unsigned char* bytes, std::size_t count) {
    return "incomplete UTF-8 sequence " + HexBytes(bytes, count) + " at the end of the text";
}

std::string NoWindows1251Form(char32_t code, Encoding shownIn) {
    return CharacterName(code, shownIn) + " has no windows-1251 form";
}

std::string UnpairedSurrogate(char32_t code) { return "unpaired surrogate " + CodeName(code); }

}  // namespace codepage
