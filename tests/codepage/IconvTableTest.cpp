#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "codepage/Cp1251.h"

// glibc's iconv is an independent copy of the code page; it has no character
// for 0x98, which is ours alone (U+0098).
TEST(Cp1251Table, MatchesTheSystemIconv) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        char in = static_cast<char>(b);
        char32_t out = 0;
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(&out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (b == 0x98) {
            EXPECT_EQ(result, static_cast<std::size_t>(-1));
            EXPECT_EQ(codepage::Cp1251ToUnicode(0x98), u'\u0098');
            continue;
        }
        ASSERT_NE(result, static_cast<std::size_t>(-1));
        EXPECT_EQ(static_cast<char32_t>(codepage::Cp1251ToUnicode(static_cast<unsigned char>(b))), out);
    }
    iconv_close(cd);
}
