#include "luasource/internal/KeepComments.h"

#include <limits>
#include <string>

#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaLexer.h"
#include "luasource/internal/SourcePlaces.h"

namespace luasource {

namespace {

constexpr std::size_t NoLine = std::numeric_limits<std::size_t>::max();

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\f' || text.back() == '\v'))
        text.remove_suffix(1);
    return text;
}

// "--[[" or "--[==[": what Lua reads as a long comment.
bool OpensLongComment(std::string_view comment) {
    if (comment.size() < 4 || comment[2] != '[') return false;
    std::size_t i = 3;
    while (i < comment.size() && comment[i] == '=') ++i;
    return i < comment.size() && comment[i] == '[';
}

class KeepScanner : public LexerSink {
public:
    KeepScanner(std::string_view script, bool utf8, LuaVersion version)
        : script_(script), utf8_(utf8), lexer_(*this, utf8, version) {}

    Keeps Run() {
        lexer_.Read(script_);
        EndLine();
        if (blockBegin_ != NoLine) Unmatched(blockMarker_, "'-- vornelik: keep begin' without its end: every literal after it is kept");
        for (const Ending& literal : literals_)
            if (Kept(literal.LastLine)) keeps_.Literals.push_back(literal.Begin);
        return std::move(keeps_);
    }

protected:
    void Text(Region where, std::string_view text) override {
        if (where == Region::Code) {
            Code(text);
            return;
        }
        if (where != Region::Comment) {
            Other(false);
            return;
        }
        if (!inComment_) {
            inComment_ = true;
            comment_.clear();
            commentAt_ = Place(text.data());
        }
        comment_ += text;
    }
    // A break inside a long comment continues it: what follows is no short comment.
    void LineBreak(Region where, std::string_view) override {
        const bool longComment = where == Region::Comment;
        EndLine();
        continued_ = longComment;
        inComment_ = longComment;
    }
    void Open(Region, std::string_view delimiter) override {
        Other(false);
        openAt_ = lexer_.OffsetOf(delimiter.data());
    }
    void Close(Region, std::string_view) override {
        Other(false);
        literals_.push_back({openAt_, line_});
    }
    void SkippedBreak(std::string_view) override {
        Other(false);
        EndLine();
    }
    void Escape(const LuaEscape& escape) override {
        const std::string_view text = escape.Text;
        Other(false);
        for (std::size_t i = 0; i < text.size();) {
            if (!IsLineBreak(text[i])) {
                ++i;
                continue;
            }
            i += LineBreakLength(text.substr(i));
            EndLine();
        }
    }
    void ByteOrderMark(std::string_view) override {}
    void Unfinished(std::string_view, codepage::TextPlace, std::size_t startOffset, const char*) override {
        if (startOffset == openAt_) literals_.push_back({openAt_, line_});
        inComment_ = false;
    }

private:
    struct Ending {
        std::size_t Begin = 0;
        std::size_t LastLine = 0;
    };
    struct Marker {
        SourcePlace Where;
        std::size_t Length = 0;
    };

    // Code that is all ASCII comes with its line breaks.
    void Code(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t end = i;
            while (end < text.size() && !IsLineBreak(text[end])) ++end;
            if (end > i) Other(Trimmed(text.substr(i, end - i)).empty());
            if (end == text.size()) break;
            i = end + LineBreakLength(text.substr(end));
            EndLine();
            continued_ = false;
        }
    }

    void Other(bool blank) {
        inComment_ = false;
        continued_ = false;
        if (!blank) lineHasCode_ = true;
    }

    void EndLine() {
        if (inComment_ && !continued_ && !OpensLongComment(comment_)) Judge(Trimmed(std::string_view(comment_).substr(2)));
        comment_.clear();
        inComment_ = false;
        lineHasCode_ = false;
        ++line_;
    }

    void Judge(std::string_view words) {
        const Marker marker{commentAt_, comment_.size()};
        if (words == KeepWords) {
            keptLines_.push_back(line_);
        } else if (lineHasCode_) {
            return;
        } else if (words == "vornelik: keep begin") {
            if (blockBegin_ != NoLine) {
                Unmatched(marker, "'-- vornelik: keep begin' inside a kept block: the first begin holds until its end");
                return;
            }
            blockBegin_ = line_;
            blockMarker_ = marker;
        } else if (words == "vornelik: keep end") {
            if (blockBegin_ == NoLine) {
                Unmatched(marker, "'-- vornelik: keep end' without its begin");
                return;
            }
            blocks_.push_back({blockBegin_, line_});
            blockBegin_ = NoLine;
        }
    }

    bool Kept(std::size_t line) const {
        for (std::size_t kept : keptLines_)
            if (kept == line) return true;
        for (const auto& [begin, end] : blocks_)
            if (line > begin && line < end) return true;
        return blockBegin_ != NoLine && line > blockBegin_;
    }

    void Unmatched(const Marker& marker, std::string message) {
        keeps_.Unmatched.push_back({.Kind = FindingKind::UnmatchedKeep, .Where = marker.Where, .Length = marker.Length,
                                    .Message = std::move(message), .Level = Severity::Warning,
                                    .End = Advance(marker.Where, script_.substr(marker.Where.Offset, marker.Length), utf8_)});
    }

    SourcePlace Place(const char* p) const { return {lexer_.PlaceOf(p), lexer_.OffsetOf(p)}; }

    std::string_view script_;
    bool utf8_;
    LuaLexer lexer_;
    Keeps keeps_;
    std::size_t line_ = 1;
    bool lineHasCode_ = false;
    bool inComment_ = false;
    bool continued_ = false;  // the line's comment text goes on a long comment
    std::string comment_;     // the comment that ends the line, so far
    SourcePlace commentAt_;
    std::size_t openAt_ = NoLine;  // the open literal's first byte
    std::vector<Ending> literals_;
    std::vector<std::size_t> keptLines_;
    std::vector<std::pair<std::size_t, std::size_t>> blocks_;  // the lines of each begin and its end
    std::size_t blockBegin_ = NoLine;
    Marker blockMarker_;
};

}  // namespace

Keeps FindKeeps(std::string_view script, bool utf8, LuaVersion version) {
    if (script.find(KeepWords) == std::string_view::npos) return {};
    return KeepScanner(script, utf8, version).Run();
}

}  // namespace luasource
