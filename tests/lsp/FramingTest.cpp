// The framing: messages cut out of any split of the input, faults stepped over, and the exact length written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/Framing.h"

namespace {

using lsp::Frame;
using lsp::MessageReader;

// What the reader gives for the input fed in pieces cut at the given places, then ended.
std::vector<Frame> ReadAll(const std::string& input, const std::vector<std::size_t>& cuts, std::size_t maxBody = MessageReader::DefaultMaxBody) {
    MessageReader reader(maxBody);
    std::vector<Frame> frames;
    std::size_t from = 0;
    // One feed can complete several messages or none, so the reader is drained until it has
    // nothing more to give.
    auto take = [&] {
        while (std::optional<Frame> frame = reader.Next()) frames.push_back(*frame);
    };
    // The cuts must ascend and stay within the input, or the unsigned difference would wrap round.
    // A cut at 0 or at the very end feeds an empty piece, which must change nothing.
    for (std::size_t cut : cuts) {
        reader.Feed(input.substr(from, cut - from));
        take();
        from = cut;
    }
    reader.Feed(input.substr(from));
    take();
    // Only the end of input shows that a half-read header or body will never be completed, so that
    // fault comes from here and not from the loop.
    if (std::optional<Frame> fault = reader.Finish()) frames.push_back(*fault);
    return frames;
}

// Builds the header by hand and not with lsp::FrameMessage, so that a mistake in the writer cannot
// hide one in the reader.
std::string Framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

// "B:body" for a message, "F" for a fault: short to compare.
std::vector<std::string> Summary(const std::vector<Frame>& frames) {
    std::vector<std::string> summary;
    for (const Frame& frame : frames) summary.push_back(frame.Fault ? "F" : "B:" + frame.Body);
    return summary;
}

// The six letters take two bytes each: 9 bytes before them, 12 of letters and 2 after make 23,
// where counting characters would give 17. It stands above the rows because they are built from
// it, and objects at this level are initialised in order of definition.
const std::string Cyrillic = "{\"text\":\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"}";  // the length counts bytes

struct Row {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
};

// In the faulty rows the stray "{}" runs straight into the next "Content-Length", with no line
// break between, and the message after it must still be found. With a length of 1 the body is "{",
// and the left-over "}" is stuck to the next header: one fault, then "[2]". A run of bad input
// counts as one fault, however long.
const Row Rows[] = {
    {"two messages", Framed("{}") + Framed("[1]"), {"B:{}", "B:[1]"}},
    {"length in bytes of UTF-8", Framed(Cyrillic), {"B:" + Cyrillic}},
    {"Content-Type and any case of the name", "content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}", {"B:{}"}},
    {"bare LF header lines", "Content-Length: 2\n\n{}", {"B:{}"}},
    {"spaces around the value", "Content-Length:   2 \r\n\r\n{}", {"B:{}"}},
    {"empty body", "Content-Length: 0\r\n\r\n" + Framed("{}"), {"B:", "B:{}"}},
    {"line breaks between messages", "\r\n" + Framed("{}") + "\r\n\r\n" + Framed("{}"), {"B:{}", "B:{}"}},
    {"no Content-Length, the next message still read", "Content-Type: x\r\n\r\n{}" + Framed("[2]"), {"F", "B:[2]"}},
    {"Content-Length not a number", "Content-Length: ab\r\n\r\n{}" + Framed("[2]"), {"F", "B:[2]"}},
    {"Content-Length negative", "Content-Length: -2\r\n\r\n{}" + Framed("[2]"), {"F", "B:[2]"}},
    {"Content-Length past the limit", "Content-Length: 99999999999999999999999\r\n\r\n{}" + Framed("[2]"), {"F", "B:[2]"}},
    {"Content-Length too short: the rest is stepped over", "Content-Length: 1\r\n\r\n{}" + Framed("[2]"), {"B:{", "F", "B:[2]"}},
    {"garbage before a message", "hello world\r\n" + Framed("{}"), {"F", "B:{}"}},
    {"a header line with no colon", "Content-Length: 2\r\nno colon\r\n\r\n{}" + Framed("[2]"), {"F", "B:[2]"}},
    {"ended inside a body", "Content-Length: 10\r\n\r\n{}", {"F"}},
    {"ended inside a header", "Content-Len", {"F"}},
    {"only line breaks", "\r\n\r\n", {}},
    {"nothing", "", {}},
};

TEST(MessageReader, RowsWhole) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        // The limit of 1000 is far above every good body here, so only the row with the huge
        // length passes it; that number would not fit in 64 bits either.
        EXPECT_EQ(Summary(ReadAll(row.input, {}, 1000)), row.expected);
    }
}

// However the reads fall, the reader sees the same messages and faults.
TEST(MessageReader, RowsSplitAtEveryByte) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(Summary(ReadAll(row.input, {cut}, 1000)), row.expected);
        }
        // Cuts at 1 up to size - 1 give pieces of one byte each. An empty input gets no cuts, and
        // the single feed at the end is empty.
        std::vector<std::size_t> everyByte;
        for (std::size_t cut = 1; cut < row.input.size(); ++cut) everyByte.push_back(cut);
        EXPECT_EQ(Summary(ReadAll(row.input, everyByte, 1000)), row.expected);
    }
}

TEST(MessageReader, LongGarbageIsDroppedNotHeld) {
    // A mebibyte without a line end, then a line break and a good message. The frames of both
    // loops are gathered together, so the fault may be told before or after the line ends, but
    // only once.
    MessageReader reader;
    const std::string garbage(1 << 20, 'x');
    reader.Feed(garbage);
    std::vector<Frame> frames;
    while (std::optional<Frame> frame = reader.Next()) frames.push_back(*frame);
    reader.Feed("\r\n" + Framed("{}"));
    while (std::optional<Frame> frame = reader.Next()) frames.push_back(*frame);
    EXPECT_EQ(Summary(frames), (std::vector<std::string>{"F", "B:{}"}));
}

TEST(FrameMessage, LengthIsTheBodysBytes) {
    // 23 is the byte count of the text above; a count of characters would make a reader stop
    // inside the body.
    EXPECT_EQ(lsp::FrameMessage(Cyrillic), "Content-Length: 23\r\n\r\n" + Cyrillic);
    EXPECT_EQ(lsp::FrameMessage(""), "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(Summary(ReadAll(lsp::FrameMessage(Cyrillic) + lsp::FrameMessage("{}"), {})), (std::vector<std::string>{"B:" + Cyrillic, "B:{}"}));
}

}  // namespace
