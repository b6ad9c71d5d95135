// Encoding: the two encodings a text can be read in or written in.
#pragma once

namespace codepage {

enum class Encoding { Utf8, Cp1251 };

}  // namespace codepage
