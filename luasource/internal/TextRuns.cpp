#include "luasource/internal/TextRuns.h"

#include <string>

#include "luasource/internal/LuaLexer.h"

namespace luasource {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool BeyondAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Marks every byte of string and comment text; delimiters and escapes are
// ASCII and may be marked too, but line breaks always end a run.
class TextMask : public LexerSink {
public:
    TextMask(std::string_view script, std::vector<bool>& mask) : mask_(mask), lexer_(*this, false) {
        mask_.assign(script.size(), false);
        lexer_.Read(script);
    }

    void Text(Region where, std::string_view text) override {
        if (where != Region::Code) Mark(text);
    }
    void LineBreak(Region, std::string_view) override {}
    void Open(Region, std::string_view delimiter) override { Mark(delimiter); }
    void Close(Region, std::string_view delimiter) override { Mark(delimiter); }
    void SkippedBreak(std::string_view) override {}
    void Escape(std::string_view text) override { Mark(text); }
    void ByteOrderMark(std::string_view) override {}
    void Unfinished(std::string_view, codepage::TextPlace, std::size_t, const char*) override {}

private:
    void Mark(std::string_view text) {
        if (text.empty()) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        for (std::size_t i = 0; i < text.size(); ++i) mask_[from + i] = true;
    }

    std::vector<bool>& mask_;
    LuaLexer lexer_;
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
    std::vector<bool> mask;
    TextMask marking(script, mask);
    return RunsWhere(script, [&](std::size_t i) { return static_cast<bool>(mask[i]); });
}

std::vector<TextRun> LineTextRuns(std::string_view text) {
    return RunsWhere(text, [](std::size_t) { return true; });
}

}  // namespace luasource
