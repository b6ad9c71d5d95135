// EncodingGuess: whether a text is UTF-8 or windows-1251, judged whole or by its first character beyond ASCII.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "codepage/Encoding.h"

namespace codepage {

// Russian in windows-1251 almost never forms UTF-8: its letters (0xC0..0xFF)
// are lead bytes that want continuation bytes (0x80..0xBF) after them, which
// in the code page are punctuation and letters of other languages. A text
// that is well-formed UTF-8 throughout is taken as UTF-8.

// A whole text, read piece by piece.
class WholeTextGuess {
public:
    // Returns false once the text is known not to be UTF-8: the rest need not be read.
    bool Feed(std::string_view piece);
    // What the text is; one that ends inside a character is not UTF-8.
    Encoding Finish() const;
    // Whether any byte so far was beyond ASCII, which reads the same either way.
    bool BeyondAscii() const { return beyondAscii_; }

private:
    unsigned state_ = 0;  // where the reading of a character stands, across pieces
    bool beyondAscii_ = false;
};

// A stream, by its first character beyond ASCII, whose lead byte is p[0]:
// UTF-8 when the bytes form a well-formed character, windows-1251 when they
// do not, nothing while they are too few to tell and more may come. code is
// the character in the encoding guessed.
std::optional<Encoding> GuessByFirstCharacter(const unsigned char* p, std::size_t available, bool more,
                                              char32_t& code);

}  // namespace codepage
