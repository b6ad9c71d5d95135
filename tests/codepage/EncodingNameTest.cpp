/*
 * Checks which names EncodingNamed takes for an encoding, in any of the letter cases listed, and
 * that near misses, other encodings and the empty name give no value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "codepage/EncodingName.h"

namespace {

using codepage::Encoding;

struct Row {
    // A view carries its own length, so the six-character row keeps its closing zero byte; as a C
    // string it would end early and equal the accepted "utf-8".
    std::string_view name;
    std::optional<Encoding> means;
};

// The command line and the server's settings take exactly these.
const Row Rows[] = {
    {"utf-8", Encoding::Utf8},
    {"UTF-8", Encoding::Utf8},
    {"utf8", Encoding::Utf8},
    {"Utf8", Encoding::Utf8},
    {"cp1251", Encoding::Cp1251},
    {"CP1251", Encoding::Cp1251},
    {"windows-1251", Encoding::Cp1251},
    {"Windows-1251", Encoding::Cp1251},
    {"windows1251", Encoding::Cp1251},
    {"auto", std::nullopt},  // the command line's own word, no encoding
    {"cp-1251", std::nullopt},
    {"utf_8", std::nullopt},
    {"utf-16", std::nullopt},
    {"koi8-r", std::nullopt},
    {" utf-8", std::nullopt},
    {std::string_view("utf-8\0", 6), std::nullopt},
    {"", std::nullopt},
};

}  // namespace

TEST(EncodingNamed, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codepage::EncodingNamed(row.name), row.means);
    }
}
