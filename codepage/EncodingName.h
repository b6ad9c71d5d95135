// EncodingName: what a user may call each encoding, the same on the command line and in an editor's settings.
#pragma once

#include <optional>
#include <string_view>

#include "codepage/Encoding.h"

namespace codepage {

// utf-8 and cp1251, or windows-1251, in any case of letters; the hyphen of
// utf-8 and windows-1251 may be left out (utf8, windows1251: how other
// programs' settings spell them). Nothing for any other name.
std::optional<Encoding> EncodingNamed(std::string_view name);

}  // namespace codepage
