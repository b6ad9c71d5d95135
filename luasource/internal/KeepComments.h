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
    explicit KeepLines(bool utf8) : utf8_(utf8) {}

    // A comment starts, as the lexer says, long or to the end of its line.
    void Opens(bool longComment) {
        opening_ = true;
        longComment_ = longComment;
    }
    // A piece of comment text; at: the place of its first byte, asked for
    // only where the comment starts.
    template <class PlaceOf>
    void Comment(std::string_view text, const PlaceOf& at) {
        if (opening_) {
            opening_ = false;
            inComment_ = true;
            continued_ = false;
            commentAt_ = at();
            StartComment();
        }
        Add(text);
    }
    // Anything but comment text on the line; blank: spaces only.
    void Other(bool blank) {
        inComment_ = false;
        continued_ = false;
        if (!blank) lineHasCode_ = true;
    }
    // Code text, which may hold line breaks where it is all ASCII: each
    // line it ends is ended by lineEnded(keeps).
    template <class LineEnded>
    void Code(std::string_view text, const LineEnded& lineEnded);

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

    // Whether a literal that opens now is kept by a block.
    bool InBlock() const { return blockOpen_; }
    // A begin left without its end, told at the end of the script.
    std::optional<Finding> Finish();

private:
    void StartComment();
    void Add(std::string_view text);
    bool JudgeLine();
    std::optional<Finding> Judge(std::string_view words);
    Finding Unmatched(std::string message) const;

    [[maybe_unused]] bool utf8_;  // read no more; the WebAssembly build's clang fails on an unused field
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
void KeepLines::Code(std::string_view text, const LineEnded& lineEnded) {
    const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const auto blank = [](std::string_view line) {
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\f' && c != '\v') return false;
        return true;
    };
    // From the end, to the last line's start: most code texts end a line or more after they start.
    std::size_t last = text.size();
    while (last > 0 && !isBreak(text[last - 1])) --last;
    if (last == 0) {
        Other(lineHasCode_ || blank(text));
        return;
    }
    // The text before its first break ends this line; code already on it makes that part no matter.
    if (!isBreak(text[0])) {
        std::size_t first = 0;
        if (!lineHasCode_) {
            while (!isBreak(text[first])) ++first;
        }
        Other(lineHasCode_ || blank(text.substr(0, first)));
    }
    // The lines between the first break and the last hold code alone: they keep nothing.
    lineEnded(EndLine(false));
    if (last < text.size()) Other(blank(text.substr(last)));
}

}  // namespace luasource
