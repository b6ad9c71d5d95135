#include "luasource/internal/KeepComments.h"


namespace luasource {

namespace {

// The words every keep comment holds.
constexpr std::string_view KeepCommentWords = "vornelik: keep";

// Every marker is this short; a longer comment is one only by its blanks.
constexpr std::size_t LongestMarker = 48;

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

bool KeepLines::IsBlankText(std::string_view text) {
    for (const char c : text)
        if (!IsBlank(c)) return false;
    return true;
}

void KeepLines::StartComment() {
    words_.clear();
    commentLength_ = 0;
    dashes_ = 0;
    blanks_ = 0;
    oneSpace_ = false;
    noMarker_ = false;
}

// The words as Trimmed would leave them, kept only while they may be a
// marker's: blanks right after the dashes go, a run of blanks inside them
// is one space or no marker, and those at the end wait for what follows.
void KeepLines::Add(std::string_view text) {
    commentLength_ += text.size();
    for (const char c : text) {
        if (noMarker_ || longComment_) return;
        if (dashes_ < 2) {
            ++dashes_;
            continue;
        }
        if (words_.empty()) {
            if (c == ' ' || c == '\t') continue;
            // Every marker's words start so: most comments are known for none at their first letter.
            noMarker_ = c != KeepCommentWords[0];
            words_.push_back(c);
            continue;
        }
        if (IsBlank(c)) {
            oneSpace_ = blanks_ == 0 && c == ' ';
            ++blanks_;
            continue;
        }
        if (blanks_ > 0) {
            if (!oneSpace_) {
                noMarker_ = true;
                return;
            }
            words_.push_back(' ');
            blanks_ = 0;
        }
        words_.push_back(c);
        noMarker_ = words_.size() > LongestMarker;
    }
}

bool KeepLines::JudgeLine() {
    unmatched_ = Judge(words_);
    return unmatched_.has_value();
}

std::optional<Finding> KeepLines::Judge(std::string_view words) {
    if (words == KeepCommentWords) {
        keeps_ = true;
        return std::nullopt;
    }
    if (lineHasCode_) return std::nullopt;
    if (words == "vornelik: keep begin") {
        if (blockOpen_) return Unmatched("'-- vornelik: keep begin' inside a kept block: the first begin holds until its end");
        blockOpen_ = true;
        blockAt_ = commentAt_;
        blockLength_ = commentLength_;
    } else if (words == "vornelik: keep end") {
        if (!blockOpen_) return Unmatched("'-- vornelik: keep end' without its begin");
        blockOpen_ = false;
    }
    return std::nullopt;
}

std::optional<Finding> KeepLines::Finish() {
    if (!blockOpen_) return std::nullopt;
    commentAt_ = blockAt_;
    commentLength_ = blockLength_;
    return Unmatched("'-- vornelik: keep begin' without its end: every literal after it is kept");
}

// A marker is ASCII, so its columns are its bytes.
Finding KeepLines::Unmatched(std::string message) const {
    SourcePlace end = commentAt_;
    end.Column += commentLength_;
    end.Offset += commentLength_;
    return {.Kind = FindingKind::UnmatchedKeep, .Where = commentAt_, .Length = commentLength_,
            .Message = std::move(message), .Level = Severity::Warning, .End = end};
}

}  // namespace luasource
