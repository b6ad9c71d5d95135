/*
 * Finds the encoding a name stands for by comparing it with each spelling in a small fixed table,
 * the first match winning.
 */
#include "codepage/EncodingName.h"

#include <array>

#include "codepage/Ascii.h"

namespace codepage {

namespace {

struct Name {
    std::string_view Spelling;
    Encoding Means;
};

constexpr std::array<Name, 5> Names = {{
    {"utf-8", Encoding::Utf8},
    {"utf8", Encoding::Utf8},
    {"cp1251", Encoding::Cp1251},
    {"windows-1251", Encoding::Cp1251},
    {"windows1251", Encoding::Cp1251},
}};

}  // namespace

std::optional<Encoding> EncodingNamed(std::string_view name) {
    // The whole name must match, so "UTF-8" is found but "utf-8 " is not.
    for (const Name& known : Names)
        if (SameLetters(name, known.Spelling)) return known.Means;
    return std::nullopt;
}

}  // namespace codepage
