// MisreadUtf8: text that was UTF-8 read as windows-1251 ("РџСЂРёРІРµС‚"), read as UTF-8 again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"

namespace codepage {

// The text read as UTF-8, with the first character beyond ASCII, which a
// message names.
struct Utf8Reading {
    std::string Text;
    std::size_t First = 0;  // that character's bytes in Text
    std::size_t FirstLength = 0;
    char32_t FirstCode = 0;
};

// The text, written in the given encoding, with its windows-1251 bytes read
// as UTF-8, when that is what it is: every character has a windows-1251 byte,
// and those bytes are UTF-8 beyond reasonable doubt, as Misreading judges a
// first undoing ("РџСЂРёРІРµС‚" gives "Привет"; a lone "Р»" or "У¦" may as
// well have been typed so). Otherwise nothing. Russian written in
// windows-1251 almost never passes, as its letters are lead bytes of UTF-8
// that want continuation bytes after them.
std::optional<Utf8Reading> ReadAsUtf8(std::string_view text, Encoding writtenIn);

}  // namespace codepage
