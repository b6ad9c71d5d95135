// TextRuns: where a script holds text beyond ASCII that an editor may have misread: its strings' and comments' text, line by line, as the script streams past.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace luasource {

// Bytes [Begin, End) of one line, from its first byte beyond ASCII to its
// last, inside one stretch of string or comment text (or of a plain text's
// line). An editor misreads whole lines, and ASCII reads the same in every
// encoding, so the ASCII between them goes along unchanged. Offsets are from
// the start of the whole text.
struct TextRun {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// What a finder tells as the text streams past, in the text's order.
class RunReceiver {
public:
    virtual ~RunReceiver() = default;
    // The text's bytes, each once; valid only during the call.
    virtual void Bytes(std::string_view bytes) = 0;
    // A run whose bytes have all come through Bytes, on line (from 1).
    virtual void Run(TextRun run, std::size_t line) = 0;
    // The bytes so far end with a line break: the runs told since the last
    // line end share a line, and the bytes that follow start one.
    virtual void LineEnd() = 0;
};

// Takes a text in pieces cut anywhere; Finish tells the last run.
class RunFinder {
public:
    virtual ~RunFinder() = default;
    virtual void Feed(std::string_view piece) = 0;
    virtual void Finish() = 0;
};

// The runs of a Lua script's string literals and comments, with its lines as
// the lexer reads them. Code is left out: whatever it holds beyond ASCII is
// no text to repair.
std::unique_ptr<RunFinder> LuaRunFinder(RunReceiver& receiver);

// The runs of a plain text: one a line.
std::unique_ptr<RunFinder> LineRunFinder(RunReceiver& receiver);

}  // namespace luasource
