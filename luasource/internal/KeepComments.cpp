#include "luasource/internal/KeepComments.h"

#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace luasource {

namespace {

// The words every keep comment holds.
constexpr std::string_view KeepCommentWords = "vornelik: keep";

// Every marker is this short; a longer comment is one only by its blanks.
constexpr std::size_t LongestMarker = 48;

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

// Scripts seldom hold the word, and are looked through for it whole: sixteen
// places at a time, where the processor compares so many at once, by its
// first and last letters, which seldom stand so far apart elsewhere.
std::size_t KeepLines::FindMarkerWord(std::string_view text) {
    constexpr std::size_t Last = MarkerWord.size() - 1;
    if (text.size() < MarkerWord.size()) return std::string_view::npos;
    const char* const p = text.data();
    const std::size_t starts = text.size() - Last;  // the places the word may start at
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(MarkerWord.front());
    const __m128i last = _mm_set1_epi8(MarkerWord.back());
    for (; i + 16 <= starts; i += 16) {
        const __m128i atFirst = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), first);
        const __m128i atLast = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + Last)), last);
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast))); mask != 0; mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(mask));
            if (std::memcmp(p + at, MarkerWord.data(), MarkerWord.size()) == 0) return at;
        }
    }
#endif
    for (; i < starts; ++i)
        if (p[i] == MarkerWord.front() && std::memcmp(p + i, MarkerWord.data(), MarkerWord.size()) == 0) return i;
    return std::string_view::npos;
}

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
