// MemoText: the line-break rule a multi-line box applies to text written into it.
#pragma once

#include <string>
#include <string_view>

// Windows-1251 bytes, one a character; the same type the encoder names, spelled
// here so that the form library does not depend on the encoder.
using AnsiText = std::string;

namespace platform {

// Every lone CR and every lone LF becomes CR LF; CR LF pairs stay as they are.
AnsiText NormalizeLineBreaks(std::string_view text);

}  // namespace platform
