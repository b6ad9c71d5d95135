#include "luasource/internal/TextRuns.h"


#include "luasource/internal/LuaLexer.h"

namespace luasource {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool BeyondAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool HoldsBreak(std::string_view text) {
    for (char c : text)
        if (IsBreak(c)) return true;
    return false;
}

// Gathers the runs as the lexer reports the pieces of string and comment
// text: a run goes on across pieces that follow each other with no line
// break and no code between (a delimiter or an escape joins them).
class RunCollector : public LexerSink {
public:
    // Any Lua's reading finds the same runs: the versions differ in escapes, which are ASCII.
    RunCollector(std::string_view script, std::vector<TextRun>& runs) : runs_(runs), lexer_(*this, false, LuaVersion::Lua54) {
        lexer_.Read(script);
        CloseRun();
    }

    void Text(Region where, std::string_view text) override {
        if (where == Region::Code) {
            CloseRun();
            return;
        }
        Take(text);
    }
    void LineBreak(Region, std::string_view) override { CloseRun(); }
    void Open(Region, std::string_view delimiter) override { Join(delimiter); }
    void Close(Region, std::string_view delimiter) override { Join(delimiter); }
    void SkippedBreak(std::string_view) override { CloseRun(); }
    // An escape is ASCII but where it is no escape at all (a backslash
    // before a letter beyond ASCII), whose bytes are text like the rest.
    void Escape(const LuaEscape& escape) override {
        if (HoldsBreak(escape.Text)) {
            CloseRun();
            return;
        }
        Take(escape.Text);
    }
    void ByteOrderMark(std::string_view) override { CloseRun(); }
    void Unfinished(std::string_view, codepage::TextPlace, std::size_t, const char*) override { CloseRun(); }

private:
    void CloseRun() {
        if (open_) runs_.push_back(run_);
        open_ = false;
    }

    // ASCII that keeps the open run going, if it directly follows it.
    void Join(std::string_view text) {
        if (text.empty()) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        if (from != end_) CloseRun();
        end_ = from + text.size();
    }

    void Take(std::string_view text) {
        if (text.empty()) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        if (from != end_) CloseRun();
        end_ = from + text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!BeyondAscii(text[i])) continue;
            if (!open_) run_.Begin = from + i;
            open_ = true;
            run_.End = from + i + 1;
        }
    }

    std::vector<TextRun>& runs_;
    LuaLexer lexer_;
    TextRun run_;
    bool open_ = false;
    std::size_t end_ = static_cast<std::size_t>(-1);  // one past the last text taken or joined
};

// Runs over the stretches where inside(i) holds, cut at line breaks.
template <typename Inside>
std::vector<TextRun> RunsWhere(std::string_view text, Inside inside) {
    std::vector<TextRun> runs;
    bool open = false;
    TextRun run;
    const auto close = [&] {
        if (open) runs.push_back(run);
        open = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i]) || !inside(i)) {
            close();
            continue;
        }
        if (!BeyondAscii(text[i])) continue;
        if (!open) run.Begin = i;
        open = true;
        run.End = i + 1;
    }
    close();
    return runs;
}

}  // namespace

std::vector<TextRun> LuaTextRuns(std::string_view script) {
    std::vector<TextRun> runs;
    RunCollector collecting(script, runs);
    return runs;
}

std::vector<TextRun> LineTextRuns(std::string_view text) {
    return RunsWhere(text, [](std::size_t) { return true; });
}

}  // namespace luasource
