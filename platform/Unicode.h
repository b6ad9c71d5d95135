// UTF-8 and UTF-16 for texts the form library passes on unchanged (captions, titles, messages).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Invalid input never fails here: each bad byte or unpaired surrogate
// becomes U+FFFD, because these texts are shown, never encoded.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
