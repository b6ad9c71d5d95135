#include "luasource/internal/TextRuns.h"

#include "luasource/internal/LuaLexer.h"

namespace luasource {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool BeyondAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// One past the last line break in text; 0 where it holds none.
std::size_t PastLastBreak(std::string_view text) {
    std::size_t i = text.size();
    while (i > 0 && !IsBreak(text[i - 1])) --i;
    return i;
}

// Gathers the runs as the lexer reports the pieces of string and comment
// text: a run goes on across pieces that follow each other with no line
// break and no code between (a delimiter or an escape joins them).
class LuaRuns : public RunFinder, private LexerSink {
public:
    // Any Lua's reading finds the same runs: the versions differ in escapes, which are ASCII.
    explicit LuaRuns(RunReceiver& receiver) : receiver_(receiver), lexer_(*this, false, LuaVersion::Lua54) {}

    void Feed(std::string_view piece) override { lexer_.Feed(piece); }
    void Finish() override {
        lexer_.Finish();
        CloseRun();
    }

private:
    void Text(Region where, std::string_view text) override {
        if (where == Region::Code) {
            CloseRun();
            return Broken(text);  // code that is all ASCII comes with its line breaks
        }
        Take(text);
        Pass(text);
    }
    void LineBreak(Region, std::string_view text) override { Broken(text); }
    void Open(Region, std::string_view delimiter) override { Join(delimiter); }
    void Close(Region, std::string_view delimiter) override { Join(delimiter); }
    void SkippedBreak(std::string_view text) override { Broken(text); }
    // An escape is ASCII but where it is no escape at all (a backslash
    // before a letter beyond ASCII), whose bytes are text like the rest.
    void Escape(const LuaEscape& escape) override {
        const std::string_view text = escape.Text;
        if (PastLastBreak(text) != 0) return Broken(text);
        Take(text);
        Pass(text);
    }
    void ByteOrderMark(std::string_view text) override {
        CloseRun();
        Pass(text);
    }
    // The lexer reports no piece for a backslash that the end of the text
    // cuts off; its bytes are the script's all the same.
    void Unfinished(std::string_view, codepage::TextPlace, std::size_t, const char* stop) override {
        CloseRun();
        const std::size_t at = lexer_.OffsetOf(stop);
        if (at > passed_) Pass({stop - (at - passed_), at - passed_});
    }

    void Pass(std::string_view bytes) {
        passed_ += bytes.size();
        receiver_.Bytes(bytes);
    }

    // Bytes no run goes on through, which may end lines.
    void Broken(std::string_view text) {
        CloseRun();
        const std::size_t past = PastLastBreak(text);
        if (past == 0) return Pass(text);
        Pass(text.substr(0, past));
        receiver_.LineEnd();
        if (past < text.size()) Pass(text.substr(past));
    }

    void CloseRun() {
        if (open_) receiver_.Run(run_, line_);
        open_ = false;
    }

    // ASCII that keeps the open run going, if it directly follows it.
    void Join(std::string_view text) {
        if (!text.empty()) {
            const std::size_t from = lexer_.OffsetOf(text.data());
            if (from != end_) CloseRun();
            end_ = from + text.size();
        }
        Pass(text);
    }

    void Take(std::string_view text) {
        if (text.empty()) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        if (from != end_) CloseRun();
        end_ = from + text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!BeyondAscii(text[i])) continue;
            if (!open_) {
                run_.Begin = from + i;
                line_ = lexer_.PlaceOf(text.data() + i).Line;
            }
            open_ = true;
            run_.End = from + i + 1;
        }
    }

    RunReceiver& receiver_;
    LuaLexer lexer_;
    TextRun run_;
    std::size_t line_ = 1;
    bool open_ = false;
    std::size_t passed_ = 0;  // bytes given to the receiver
    std::size_t end_ = static_cast<std::size_t>(-1);  // one past the last text taken or joined
};

// A plain text's lines as Lua counts them (LF, CR, CR LF and LF CR each end
// one), so that its places read as a script's do.
class LineRuns : public RunFinder {
public:
    explicit LineRuns(RunReceiver& receiver) : receiver_(receiver) {}

    void Feed(std::string_view piece) override {
        std::size_t from = 0;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            if (!IsBreak(c)) {
                pairable_ = 0;
                if (!BeyondAscii(c)) continue;
                if (!open_) run_.Begin = offset_ + i;
                open_ = true;
                run_.End = offset_ + i + 1;
                continue;
            }
            receiver_.Bytes(piece.substr(from, i + 1 - from));
            from = i + 1;
            CloseRun();
            receiver_.LineEnd();
            // The second of a pair (CR LF, LF CR) ends no line of its own.
            const bool second = pairable_ != 0 && c != pairable_;
            pairable_ = second ? 0 : c;
            if (!second) ++line_;
        }
        if (from < piece.size()) receiver_.Bytes(piece.substr(from));
        offset_ += piece.size();
    }
    void Finish() override { CloseRun(); }

private:
    void CloseRun() {
        if (open_) receiver_.Run(run_, line_);
        open_ = false;
    }

    RunReceiver& receiver_;
    std::size_t offset_ = 0;
    std::size_t line_ = 1;
    char pairable_ = 0;  // the break that ended the last line, while the next byte may pair with it
    TextRun run_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<RunFinder> LuaRunFinder(RunReceiver& receiver) { return std::make_unique<LuaRuns>(receiver); }

std::unique_ptr<RunFinder> LineRunFinder(RunReceiver& receiver) { return std::make_unique<LineRuns>(receiver); }

}  // namespace luasource
