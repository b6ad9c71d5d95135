#include <gtest/gtest.h>

#include <string>

#include "Cp1251.h"

namespace {

std::string AllBytes() {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    return bytes;
}

struct FaultRow {
    const char* name;
    std::u16string text;
    std::string reason;
    std::size_t line;
    std::size_t column;
};

const FaultRow Utf16Faults[] = {
    {"no windows-1251 form", u"ab\u4E2D", "U+4E2D has no windows-1251 form", 1, 3},
    {"on a later line", u"\u041F\r\n\u041Fx\u00E9", "U+00E9 has no windows-1251 form", 2, 3},
    {"emoji as a pair", u"a\U0001F600", "U+1F600 has no windows-1251 form", 1, 2},
    {"lone high surrogate at the end", u"a\xD83D", "unpaired surrogate U+D83D", 1, 2},
    {"lone low surrogate", u"\xDE00z", "unpaired surrogate U+DE00", 1, 1},
    {"high surrogate before a letter", u"\xD83Dz", "unpaired surrogate U+D83D", 1, 1},
};

}  // namespace

TEST(Cp1251, EveryByteSurvivesBothForms) {
    const std::string bytes = AllBytes();
    EXPECT_EQ(codepage::Utf16ToCp1251(codepage::Cp1251ToUtf16(bytes)), bytes);
    EXPECT_EQ(codepage::Utf8ToCp1251(codepage::Cp1251ToUtf8(bytes)), bytes);
}

TEST(Cp1251, KnownCharacters) {
    EXPECT_EQ(codepage::Cp1251ToUtf16("\xC0\xFF\xA8\xB8\xB9\x88\x98"), u"\u0410\u044F\u0401\u0451\u2116\u20AC\u0098");
    EXPECT_EQ(codepage::Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2 \xB9"), "Привет №");
    EXPECT_EQ(codepage::Utf16ToCp1251(std::u16string(u"\0\r\n", 3)), std::string("\0\r\n", 3));
}

TEST(Cp1251, Utf16FaultsNameTheCharacterAndPlace) {
    for (const FaultRow& row : Utf16Faults) {
        SCOPED_TRACE(row.name);
        try {
            codepage::Utf16ToCp1251(row.text);
            ADD_FAILURE() << "no error";
        } catch (const codepage::ConversionError& e) {
            EXPECT_EQ(e.Reason, row.reason);
            EXPECT_EQ(e.Line, row.line);
            EXPECT_EQ(e.Column, row.column);
            EXPECT_EQ(std::string(e.what()), "line " + std::to_string(row.line) + ", column " +
                                                 std::to_string(row.column) + ": " + row.reason);
        }
    }
}
