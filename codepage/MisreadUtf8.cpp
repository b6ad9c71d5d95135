/*
 * Undoes one reading of UTF-8 as windows-1251. UTF-8 input is first mapped back to its
 * windows-1251 bytes, while other input is taken as those bytes already; one walk then checks them
 * as UTF-8 and notes the first character beyond ASCII.
 */
#include "codepage/MisreadUtf8.h"

#include "codepage/Cp1251.h"
#include "codepage/internal/Utf8Evidence.h"
#include "codepage/Utf8Walk.h"

namespace codepage {

namespace {

// The windows-1251 bytes of UTF-8 text, or nothing when a character has none.
std::optional<std::string> Cp1251Bytes(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    bool valid = true;
    ForEachUtf8(utf8, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) {
        const int byte = step.Valid ? Cp1251FromUnicode(step.Code) : -1;
        valid = valid && byte >= 0;
        // The walk runs on after a failure, so this guard keeps -1 from being stored as a byte.
        if (valid) bytes += static_cast<char>(byte);
    });
    if (!valid) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<Utf8Reading> ReadAsUtf8(std::string_view text, Encoding writtenIn) {
    Utf8Reading reading;
    if (writtenIn == Encoding::Utf8) {
        std::optional<std::string> bytes = Cp1251Bytes(text);
        if (!bytes) return std::nullopt;
        reading.Text = std::move(*bytes);
    } else {
        reading.Text = text;
    }
    bool beyondAscii = false;
    bool valid = true;
    const std::string& bytes = reading.Text;
    ForEachUtf8(bytes, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view character) {
        valid = valid && step.Valid;
        // Later characters are still checked for validity, but only the first beyond ASCII is
        // recorded.
        if (!valid || beyondAscii || step.Code < 0x80) return;
        beyondAscii = true;
        // In "a Привет" First is 2, FirstLength 2 and FirstCode U+041F.
        reading.First = static_cast<std::size_t>(character.data() - bytes.data());
        reading.FirstLength = character.size();
        reading.FirstCode = step.Code;
    });
    // Pure ASCII gives nothing, even though it is valid UTF-8.
    if (!valid || !beyondAscii || detail::Utf8Evidence(bytes) < detail::ConvincingUtf8) return std::nullopt;
    return reading;
}

}  // namespace codepage
