// LiteralText: the editor's own readings of a string literal: its value shown as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"

namespace lsp {

enum class ShownLines { Kept, Escaped };

// The bytes of a string's value read in the strings encoding, as UTF-8 that
// a person can read: a byte with no character there (0x98 in windows-1251, a
// byte of broken UTF-8), a control character and DEL are shown as their
// three-digit escape. Tab and LF are kept unless lines are Escaped,
// for a label that must stay on one line. Always valid UTF-8.
std::string ShownValue(std::string_view value, codepage::Encoding strings, ShownLines lines);

// Whether the value holds bytes beyond ASCII that the written text does not
// hold as characters, that is, that escapes made.
bool HoldsEscapedNonAscii(std::string_view written, std::string_view value, codepage::Encoding strings);

// At most the first count characters of a UTF-8 text, and "…" when there were more.
std::string CutAfter(std::string_view text, std::size_t count);

}  // namespace lsp
