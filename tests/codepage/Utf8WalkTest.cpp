/*
 * Runs short texts through the UTF-8 walk, the span helper and the ASCII scan, and compares the
 * outcome with tables. Walk hands ForEachUtf8 a callback that checks the pieces join without a gap
 * and rebuilds the text with faults as U+FFFD; EachPolicy calls it twice per row, once for each
 * way of splitting a bad sequence. The span rows pin where one sequence stops, and the last test
 * moves a high byte through ASCII texts of growing length.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codepage/Ascii.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"

namespace {

using codepage::InvalidUtf8;

// Pins at compile time the three UTF-8 bytes of U+FFFD, the character the rows below expect in
// place of a fault.
static_assert(codepage::ReplacementUtf8 == "\xEF\xBF\xBD");

// The text as a walk sees it: each fault as U+FFFD, and how many faults.
struct Walked {
    std::string text;
    int faults = 0;
};

Walked Walk(std::string_view text, InvalidUtf8 policy) {
    Walked walked;
    std::size_t covered = 0;
    codepage::ForEachUtf8(text, policy, [&](codepage::Utf8Step step, std::string_view bytes) {
        EXPECT_EQ(bytes.data(), text.data() + covered) << "steps leave no gap";
        covered += bytes.size();
        if (step.Valid) {
            std::string own;
            codepage::AppendUtf8(own, step.Code);
            EXPECT_EQ(bytes, own) << "a character's bytes are its own";
        }
        // A written U+FFFD and a fault add the same bytes to the text, so only this count tells
        // them apart.
        walked.faults += step.Valid ? 0 : 1;
        codepage::AppendUtf8(walked.text, step.Code);
    });
    EXPECT_EQ(covered, text.size());
    return walked;
}

struct Row {
    const char* name;
    std::string text;
    std::string eachByte;
    int eachByteFaults;
    std::string maximalSubpart;
    int maximalSubpartFaults;
};

// The policies part where a good start breaks off: E2 82 before A is two faults byte by byte but
// one as a maximal subpart. ED A0 80 is three under both, since A0 cannot follow ED and so ED
// stands alone.
const Row Rows[] = {
    {"ASCII and Cyrillic", "a\xD1\x8F", "a\xD1\x8F", 0, "a\xD1\x8F", 0},
    {"U+FFFD written is a character", "\xEF\xBF\xBD", "\uFFFD", 0, "\uFFFD", 0},
    {"a lone continuation byte", "a\x80z", "a\uFFFDz", 1, "a\uFFFDz", 1},
    {"a sequence broken by ASCII", "\xD0" "A", "\uFFFDA", 1, "\uFFFDA", 1},
    {"a three-byte start broken", "\xE2\x82" "A", "\uFFFD\uFFFDA", 2, "\uFFFDA", 1},
    {"a sequence cut at the end", "x\xF0\x9F\x98", "x\uFFFD\uFFFD\uFFFD", 3, "x\uFFFD", 1},
    {"a broken start before a whole one", "\xE2\xD1\x8F", "\uFFFD\xD1\x8F", 1, "\uFFFD\xD1\x8F", 1},
    {"a surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", 3, "\uFFFD\uFFFD\uFFFD", 3},
    {"an overlong form", "\xC0\xAF", "\uFFFD\uFFFD", 2, "\uFFFD\uFFFD", 2},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", 4, "\uFFFD\uFFFD\uFFFD\uFFFD", 4},
    {"empty", "", "", 0, "", 0},
};

}  // namespace

TEST(ForEachUtf8, EachPolicy) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        const Walked each = Walk(row.text, InvalidUtf8::EachByte);
        EXPECT_EQ(each.text, row.eachByte);
        EXPECT_EQ(each.faults, row.eachByteFaults);
        const Walked maximal = Walk(row.text, InvalidUtf8::MaximalSubpart);
        EXPECT_EQ(maximal.text, row.maximalSubpart);
        EXPECT_EQ(maximal.faults, row.maximalSubpartFaults);
    }
}

TEST(Utf8Span, StopsAtTheLeadsLengthAndAtTheEnd) {
    // The expected span is the shortest of the lead's length, the lead with its run of
    // continuation bytes, and the distance to end. The row with end 1 holds a whole two-byte
    // letter, so it fails if the text's own size is used instead.
    const struct {
        const char* name;
        std::string_view text;
        std::size_t end;
        std::size_t span;
    } rows[] = {
        {"ASCII", "ab", 2, 1},
        {"two bytes", "\xD1\x8F!", 3, 2},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 4},
        {"cut short by the end", "\xE2\x82", 2, 2},
        {"cut short by an end inside the text", "\xD1\x8F", 1, 1},
        {"broken by ASCII", "\xD0" "A", 2, 1},
        {"a stray continuation byte", "\x80\x80", 2, 1},
        {"no more than the lead announces", "\xD1\x8F\x80", 3, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codepage::Utf8Span(row.text, 0, row.end), row.span);
    }
}

// A byte above ASCII at every place around the eight-byte steps.
TEST(AsciiPrefix, EndsAtTheFirstByteAboveAscii) {
    // Size 20 reaches two eight-byte steps and a tail of four; at size 0 the inner loop does not
    // run.
    for (std::size_t size = 0; size <= 20; ++size) {
        const std::string ascii(size, 'a');
        EXPECT_EQ(codepage::AsciiPrefix(ascii), size);
        EXPECT_TRUE(codepage::IsAscii(ascii));
        for (std::size_t at = 0; at < size; ++at) {
            for (const char high : {'\x80', '\xFF'}) {
                std::string text = ascii;
                text[at] = high;
                ASSERT_EQ(codepage::AsciiPrefix(text), at) << "size " << size;
                ASSERT_FALSE(codepage::IsAscii(text));
            }
        }
    }
}
