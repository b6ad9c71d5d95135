// JSON strings written by hand: what the JSON library reads back, and always valid UTF-8.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lsp/JsonRpc.h"
#include "lsp/JsonText.h"

namespace {

TEST(AppendJsonString, ReadBackAsWritten) {
    struct Row {
        const char* name;
        std::string text;
        std::string readBack;
    };
    // The control row gives its length, 6, so that the final NUL is part of the text. "\xD0" "A"
    // is two literals because the A would otherwise be read as a hex digit. F0 9F 98 is the start
    // of a good sequence and becomes one U+FFFD, but A0 can never follow ED, so each of those
    // three bytes gets its own.
    const Row rows[] = {
        {"plain", "abc", "abc"},
        {"quotes and backslashes", "a\"b\\c", "a\"b\\c"},
        {"control characters", std::string("\n\r\t\x01\x1F\0", 6), std::string("\n\r\t\x01\x1F\0", 6)},
        {"UTF-8 of every length", "П€😀", "П€😀"},
        {"a lone continuation byte", "a\x80z", "a\uFFFDz"},
        {"a sequence broken by ASCII", "\xD0" "A", "\uFFFDA"},
        {"a sequence cut at the end", "x\xF0\x9F\x98", "x\uFFFD"},
        {"a surrogate in UTF-8", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string json;
        lsp::AppendJsonString(json, row.text);
        EXPECT_EQ(lsp::Json::parse(json).get<std::string>(), row.readBack);  // the parser refuses invalid UTF-8
    }
    // The largest size_t must come out digit for digit; passing it through a double would round it
    // where size_t has 64 bits.
    std::string number;
    lsp::AppendJsonNumber(number, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(number, std::to_string(std::numeric_limits<std::size_t>::max()));
}

}  // namespace
