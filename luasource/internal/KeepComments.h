// KeepComments: the keep comments of a script, judged line by line as the lexer reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "luasource/Finding.h"

namespace luasource {

// A line that ends in the short comment "-- vornelik: keep" keeps the
// literals that end on it (a literal over several lines is kept by a comment
// on its last line, where a comment can follow it). "-- vornelik: keep
// begin" and "-- vornelik: keep end", each alone on its line (spaces aside),
// keep every literal that ends between them. A begin without its end keeps
// to the end of the script, as what is kept can always be escaped later and
// an escape cannot be taken back; it is told, as is an end without a begin.
// The words count only as a short comment: not inside a string, not in a
// long comment.
//
// Told each event of the lexer as it comes (the comments' text, anything
// else, each line's end), this says at each line's end whether the line
// keeps the literals that end on it. A block is known from the line after
// its begin, before any literal it keeps opens. It holds no more of a line
// than the few bytes a marker can be.
class KeepLines {
public:
    // A comment starts, as the lexer says, long or to the end of its line.
    void Opens(bool longComment) {
        opening_ = true;
        longComment_ = longComment;
    }
    // A piece of comment text; at: the place of its first byte, asked for
    // only where the comment starts.
    template <class PlaceOf>
    void Comment(std::string_view text, const PlaceOf& at) {
        if (!opening_) {
            Add(text);
            return;
        }
        opening_ = false;
        inComment_ = true;
        continued_ = false;
        StartComment();
        Add(text);
        // Only a marker is told with its place, and most comments are known
        // for none by their first piece: those are never placed.
        if (!noMarker_ && !longComment_) commentAt_ = at();
    }
    // Anything but comment text on the line; blank: spaces only.
    void Other(bool blank) {
        inComment_ = false;
        continued_ = false;
        if (!blank) lineHasCode_ = true;
    }
    // Code text, which may hold line breaks where it is all ASCII: each
    // line it ends is ended by lineEnded(keeps). lineStart: where the lexer
    // says the line of the text's last byte starts, which it knows already.
    template <class LineEnded>
    void Code(std::string_view text, const char* lineStart, const LineEnded& lineEnded);

    // The line ends: whether it keeps the literals that end on it, and a
    // marker without its match, if the line had one. A break inside a long
    // comment continues it: what follows is no short comment.
    struct LineEnd {
        bool Keeps = false;
        // No comment ends the line (a long one may close on it): one could go at its end.
        bool TakesComment = false;
        // A marker without its match, told by TakeUnmatched.
        bool Unmatched = false;
    };
    LineEnd EndLine(bool inLongComment) {
        LineEnd end;
        if (inComment_ && !continued_ && !noMarker_ && !longComment_) end.Unmatched = JudgeLine();
        end.Keeps = std::exchange(keeps_, false);
        end.TakesComment = !inLongComment && !(inComment_ && !longComment_);
        lineHasCode_ = false;
        continued_ = inLongComment;
        inComment_ = inLongComment;
        return end;
    }
    Finding TakeUnmatched() { return std::move(*std::exchange(unmatched_, std::nullopt)); }
    // A string or comment left open by the end of the text or of its line.
    void Unfinished() { inComment_ = false; }
    // Lines known to hold no marker went by untold, up to a line break or a
    // literal's opening: what the line holds so far is as code, with no
    // comment a marker could be.
    void Untold() {
        lineHasCode_ = true;
        inComment_ = false;
        continued_ = false;
        opening_ = false;
        noMarker_ = true;
        keeps_ = false;
    }

    // Whether a literal that opens now is kept by a block.
    bool InBlock() const { return blockOpen_; }

    // The word every marker holds, and where it first stands in text: no
    // marker can start before it, or anywhere if it is not there (npos).
    static constexpr std::string_view MarkerWord = "vornelik";
    // The search is the library's, which looks at many bytes at a time.
    static std::size_t FindMarkerWord(std::string_view text) { return text.find(MarkerWord); }

    // A begin left without its end, told at the end of the script.
    std::optional<Finding> Finish();

private:
    static bool IsBlankText(std::string_view text);
    void StartComment();
    void Add(std::string_view text);
    bool JudgeLine();
    std::optional<Finding> Judge(std::string_view words);
    Finding Unmatched(std::string message) const;

    bool lineHasCode_ = false;
    bool inComment_ = false;
    bool continued_ = false;  // the line's comment text goes on a long comment
    // The comment that ends the line, so far: its words past the dashes and
    // the blanks before them, as long as they may still be a marker's.
    std::string words_;
    std::size_t commentLength_ = 0;
    std::size_t dashes_ = 0;
    std::size_t blanks_ = 0;  // after the words so far, which one space may join to more
    bool oneSpace_ = false;
    bool longComment_ = false;
    bool opening_ = false;
    bool noMarker_ = false;
    bool keeps_ = false;  // the line ends in the keep words
    SourcePlace commentAt_;
    std::optional<Finding> unmatched_;
    bool blockOpen_ = false;
    SourcePlace blockAt_;
    std::size_t blockLength_ = 0;
};

template <class LineEnded>
void KeepLines::Code(std::string_view text, const char* lineStart, const LineEnded& lineEnded) {
    // Past the text's last line break, or 0 if it has none.
    const std::size_t last = lineStart > text.data() && lineStart <= text.data() + text.size()
                                 ? static_cast<std::size_t>(lineStart - text.data())
                                 : 0;
    if (last == 0) {
        Other(lineHasCode_ || IsBlankText(text));
        return;
    }
    // The text before its first break ends this line, and code ends no line
    // in a marker, so what that part holds makes no matter; the lines between
    // the first break and the last hold code alone: they keep nothing.
    if (text[0] != '\n' && text[0] != '\r') Other(false);
    lineEnded(EndLine(false));
    if (last < text.size()) Other(IsBlankText(text.substr(last)));
}

}  // namespace luasource
