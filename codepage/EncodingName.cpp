#include "codepage/EncodingName.h"

#include <array>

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

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view given, std::string_view spelling) {
    if (given.size() != spelling.size()) return false;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (Lower(given[i]) != spelling[i]) return false;
    return true;
}

}  // namespace

std::optional<Encoding> EncodingNamed(std::string_view name) {
    for (const Name& known : Names)
        if (SameLetters(name, known.Spelling)) return known.Means;
    return std::nullopt;
}

}  // namespace codepage
