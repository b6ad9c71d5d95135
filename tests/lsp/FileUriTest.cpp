#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "lsp/FileUri.h"

namespace {

struct Row {
    const char* uri;
    std::optional<std::u8string> path;  // UTF-8, as the URI spells it
};

const Row Rows[] = {
#ifdef _WIN32
    {"file:///C:/quests/a.lua", u8"C:/quests/a.lua"},
    {"file:///c%3A/Quests%20Old/a.lua", u8"c:/Quests Old/a.lua"},  // VS Code's spelling
    {"file:///quests/a.lua", std::nullopt},                        // no drive
#else
    {"file:///quests/a.lua", u8"/quests/a.lua"},
    {"FILE://localhost/quests/a.lua", u8"/quests/a.lua"},
    {"file:///%D0%BA%D0%B2%D0%B5%D1%81%D1%82%20%231/a.lua", u8"/квест #1/a.lua"},  // escaped UTF-8, an escaped #
    {"file:///quests/a.lua?x#y", u8"/quests/a.lua"},
#endif
    {"untitled:Untitled-1", std::nullopt},
    {"file://server/share/a.lua", std::nullopt},  // another machine's
    {"file:///a%2", std::nullopt},                // an escape cut short
    {"file:///a%zz.lua", std::nullopt},
    {"file:///a%00.lua", std::nullopt},           // NUL ends a name anywhere else
    {"file://", std::nullopt},
};

TEST(FileUri, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.uri);
        const std::optional<std::filesystem::path> path = lsp::PathOfFileUri(row.uri);
        ASSERT_EQ(path.has_value(), row.path.has_value());
        if (path) {
            // As bytes: Debian's GoogleTest is built without char8_t's printer.
            const std::u8string got = path->generic_u8string();
            EXPECT_EQ(std::string(got.begin(), got.end()), std::string(row.path->begin(), row.path->end()));
        }
    }
}

}  // namespace
