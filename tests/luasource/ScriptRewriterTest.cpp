// The rewriter at the places where Lua's lexical rules are easy to get wrong,
// each script also cut into pieces at every place.
#include <gtest/gtest.h>

#include "tests/luasource/RewriterRows.h"
#include "tests/luasource/RewriteSupport.h"

namespace {

using luasource::ScriptMode;
using luasource::ScriptOptions;
using rows::Row;
using rows::Rows;

TEST(ScriptRewriter, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const Rewritten whole = Rewrite(row.Script, row.Options);
        if (row.Options.Mode != ScriptMode::Check && !whole.Failed) {
            EXPECT_EQ(whole.Output, row.Output);
        }
        EXPECT_EQ(whole.Messages, row.Messages);
    }
}

// Any token may be cut between two reads: the result must not show where.
TEST(ScriptRewriter, PiecesOfAnySize) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const Rewritten whole = Rewrite(row.Script, row.Options);
        for (std::size_t size = 1; size <= row.Script.size(); ++size) {
            SCOPED_TRACE("pieces of " + std::to_string(size));
            EXPECT_EQ(Rewrite(row.Script, row.Options, size), whole);
        }
    }
}

// Encoding its own output changes nothing, and decoding then encoding gives it back.
TEST(ScriptRewriter, EncodedIsAFixedPoint) {
    for (const Row& row : Rows) {
        if (row.Options.Mode != ScriptMode::Encode || !row.Messages.empty() || row.Options.Encodings.From != row.Options.Encodings.To)
            continue;
        SCOPED_TRACE(row.Name);
        const std::string encoded = Rewrite(row.Script, row.Options).Output;
        EXPECT_EQ(Rewrite(encoded, row.Options).Output, encoded);
        ScriptOptions decode = row.Options;
        decode.Mode = ScriptMode::Decode;
        EXPECT_EQ(Rewrite(Rewrite(encoded, decode).Output, row.Options).Output, encoded);
    }
}

}  // namespace
