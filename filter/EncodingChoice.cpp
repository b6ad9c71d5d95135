/*
 * Builds the text added to an input error's message, according to how the encoding was chosen and
 * whether the bytes failed as UTF-8.
 */
#include "filter/EncodingChoice.h"

#include "codepage/Cp1251.h"

namespace filter {

namespace {

std::string NameOf(codepage::Encoding encoding) {
    return encoding == codepage::Encoding::Utf8 ? "UTF-8" : "windows-1251";
}

constexpr const char* TryCp1251 = "if the text is windows-1251, give --from cp1251";

}  // namespace

std::string EncodingNote(const EncodingChoice& choice, const codepage::TextFault& error) {
    if (choice.How == EncodingChoice::Way::Given)
        return error.InvalidUtf8 ? std::string(" (") + TryCp1251 + ")" : "";
    if (!choice.BeyondAscii) return "";
    // Only a stream can be contradicted: a file is judged whole.
    if (choice.How == EncodingChoice::Way::FirstCharacter && error.InvalidUtf8)
        return ", though its first character beyond ASCII, " + codepage::CharacterName(choice.First, codepage::Encoding::Utf8) +
               ", was UTF-8; " + TryCp1251;
    // Whole-text guesses land here, and so does a first-character guess when the fault is not
    // invalid UTF-8. A file wrongly read as UTF-8 gives " (read as UTF-8; if the text is
    // windows-1251, give --from cp1251)".
    return " (" + ReadingMessage(choice) + (error.InvalidUtf8 ? std::string("; ") + TryCp1251 : "") + ")";
}

std::string ReadingMessage(const EncodingChoice& choice) { return "read as " + NameOf(choice.From); }

}  // namespace filter
