// EncodingChoice: how an input came to be read in its encoding, and what messages about it say of that.
#pragma once

#include <string>

#include "codepage/Encoding.h"
#include "codepage/TextFault.h"

namespace filter {

struct EncodingChoice {
    enum class Way {
        Given,           // --from said it
        WholeText,       // a file, read once to judge it before it is converted
        FirstCharacter,  // a stream, judged by its first character beyond ASCII
    };
    Way How = Way::Given;
    codepage::Encoding From = codepage::Encoding::Utf8;
    codepage::Encoding To = codepage::Encoding::Utf8;  // what the output is written in
    // Whether there was anything to judge: ASCII reads the same either way.
    // A stream is read as UTF-8 until its first character beyond ASCII, First.
    bool BeyondAscii = false;
    char32_t First = 0;
};

// What an error in the input adds about its encoding, to go after the
// reason: the guess, and for bytes that are not UTF-8 the option to give.
std::string EncodingNote(const EncodingChoice& choice, const codepage::TextFault& error);

// "read as windows-1251": what --verbose says of an input whose encoding was
// judged, once it is known.
std::string ReadingMessage(const EncodingChoice& choice);

}  // namespace filter
