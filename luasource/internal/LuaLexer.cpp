#include "luasource/internal/LuaLexer.h"

#include <array>
#include <bit>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "codepage/Ascii.h"
#include "codepage/Unicode.h"
#include "encoder/DecimalEscape.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaEscapes.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

namespace {

// The bytes that end a run of plain text in each state; everything else is
// passed on in whole runs, which are most of a script, so they are found
// sixteen bytes at a time where the processor can compare so many at once.
template <bool High, char... Stops>
std::size_t ScanTo(const char* p, std::size_t i, std::size_t n) {
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits = (_mm_cmpeq_epi8(bytes, _mm_set1_epi8(Stops)) | ...);
        // The sign bits are the bytes above ASCII.
        const int mask = _mm_movemask_epi8(hits) | (High ? _mm_movemask_epi8(bytes) : 0);
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && !(High && static_cast<unsigned char>(p[i]) >= 0x80) && ((p[i] != Stops) && ...)) ++i;
    return i;
}

// Code stops at bytes above ASCII too: a run that has one ends at its line.
std::size_t CodeRunEnd(const char* p, std::size_t i, std::size_t n) {
    return ScanTo<true, '"', '\'', '[', '-', CarriageReturn, LineFeed>(p, i, n);
}
std::size_t ShortStringRunEnd(const char* p, std::size_t i, std::size_t n) {
    return ScanTo<false, '"', '\'', '\\', CarriageReturn, LineFeed>(p, i, n);
}
std::size_t LongBodyRunEnd(const char* p, std::size_t i, std::size_t n) {
    return ScanTo<false, ']', CarriageReturn, LineFeed>(p, i, n);
}
std::size_t LineEnd(const char* p, std::size_t i, std::size_t n) {
    return ScanTo<false, CarriageReturn, LineFeed>(p, i, n);
}

// What a plain string (see LexerSink::PlainString) holds with no more look:
// what a string keeps as written but quotes and the backslash. Its runs are
// short between escapes, too short to pay for a look sixteen bytes at a time.
inline constexpr std::array<bool, 256> PlainInString = [] {
    std::array<bool, 256> plain = KeptInString;
    plain['"'] = plain['\''] = plain['\\'] = false;
    return plain;
}();

}  // namespace

LuaLexer::LuaLexer(LexerSink& sink, bool utf8, LuaVersion version)
    : sink_(sink), utf8_(utf8), version_(version) {}

void LuaLexer::Feed(std::string_view piece) {
    if (held_.empty()) {
        const std::size_t used = Lex(piece, false);
        held_.assign(piece.substr(used));
        return;
    }
    joined_.assign(held_);
    joined_.append(piece);
    const std::size_t used = Lex(joined_, false);
    held_.assign(joined_, used);
}

void LuaLexer::Finish() {
    joined_.swap(held_);
    held_.clear();
    Lex(joined_, true);
    EndOfText();
}

void LuaLexer::Read(std::string_view whole) {
    Lex(whole, true);
    EndOfText();
}

void LuaLexer::EndOfText() {
    switch (state_) {
        case State::ShortString:
        case State::Spaces:
        case State::LongStringStart:
        case State::LongString:
        case State::LongComment:
            Unfinished(n_);
            break;
        default:
            break;
    }
}

std::size_t LuaLexer::Lex(std::string_view text, bool last) {
    columnsBefore_ = nextColumnsBefore_;
    offset_ += std::exchange(used_, 0);
    p_ = text.data();
    n_ = text.size();
    last_ = last;
    lineStart_ = nullptr;
    countedTo_ = nullptr;
    std::size_t i = 0;
    while (i < n_) {
        std::size_t next = NeedMore;
        switch (state_) {
            case State::Start: next = LexStart(i); break;
            case State::FirstLine:
                // Lua skips a first line that starts with '#', so that a script can name its interpreter.
                state_ = p_[i] == '#' ? State::LineComment : State::Code;
                next = i;
                break;
            case State::Code: next = LexCode(i); break;
            case State::LineComment: next = LexLineComment(i); break;
            case State::LongComment: next = LexLongBody(i, Region::Comment); break;
            case State::ShortString: next = LexShortString(i); break;
            case State::Spaces: next = LexSpaces(i); break;
            case State::LongStringStart: next = LexLongStringStart(i); break;
            case State::LongString: next = LexLongBody(i, Region::LongString); break;
        }
        if (next == NeedMore) break;
        i = next;
    }
    // The next text starts after what was used: carry its line's columns over.
    // The last text stays the one places are asked of, to its end.
    // Until then places may still be asked of this text: the next call moves on.
    PlaceToken();
    if (last) return i;
    const char* const end = p_ + i;
    nextColumnsBefore_ =
        lineStart_ != nullptr ? CountColumns(lineStart_, end, utf8_) : columnsBefore_ + CountColumns(p_, end, utf8_);
    used_ = i;
    return i;
}

// The bytes of a byte-order mark may open the script, and the loaders skip
// them in any encoding before they look for a '#' line: in windows-1251 they
// are not code.
std::size_t LuaLexer::LexStart(std::size_t i) {
    constexpr std::string_view Mark = Utf8ByteOrderMark;
    state_ = State::FirstLine;
    std::size_t k = 0;
    while (k < Mark.size() && i + k < n_ && p_[i + k] == Mark[k]) ++k;
    if (k == Mark.size()) {
        sink_.ByteOrderMark({p_ + i, k});
        return i + k;
    }
    if (i + k == n_ && !last_) {
        state_ = State::Start;
        return NeedMore;
    }
    return i;
}

// Code goes on in one run past a '-' or '[' that starts nothing, and past
// line breaks while it is all ASCII, so that lines of code cost few calls;
// code above ASCII is sent line by line, where its places can be told.
std::size_t LuaLexer::LexCode(std::size_t i) {
    const std::size_t start = i;
    const auto stop = [start](std::size_t at) { return at > start ? at : NeedMore; };
    for (;;) {
        std::size_t j = i;
        bool high = false;
        for (;;) {
            j = CodeRunEnd(p_, j, n_);
            if (j == n_) break;
            if (static_cast<unsigned char>(p_[j]) >= 0x80) {
                high = true;
                ++j;
            } else if (j + 1 == n_) {
                break;  // what comes next decides
            } else if (StartsNothing(j)) {
                ++j;
            } else if (IsLineBreak(p_[j]) && !high) {
                j += BreakLength(j);
                NewLine(j);
            } else {
                break;
            }
        }
        if (j > i) {
            asciiText_ = !high;
            const std::size_t end = EmitText(Region::Code, i, j);
            asciiText_ = false;
            if (end == NeedMore) return stop(i);
            if (end < j) return end;  // a character cut by the end of the piece waits
            i = end;
        }
        if (i == n_) return i;
        std::size_t next = NeedMore;
        switch (p_[i]) {
            case '"':
            case '\'':
                if (offerPlain_) {
                    const std::size_t end = PlainStringEnd(i);
                    if (end != 0 && sink_.PlainString({p_ + i, end - i})) {
                        i = end;
                        continue;
                    }
                }
                BeginToken(i, "string");
                quote_ = p_[i];
                sink_.Open(Region::ShortString, {p_ + i, 1});
                state_ = State::ShortString;
                return i + 1;
            case '[': next = LexOpenBracket(i); break;
            case '-': next = LexDashes(i); break;
            default:
                next = LexBreak(i, Region::Code);
                if (next != NeedMore) {
                    i = next;
                    continue;
                }
        }
        return next == NeedMore ? stop(i) : next;
    }
}

inline bool LuaLexer::StartsNothing(std::size_t j) const {
    const char c = p_[j], after = p_[j + 1];
    return (c == '-' && after != '-') || (c == '[' && after != '[' && after != '=');
}

// At a '[': the end of a long bracket's opening, its level of '=' and a second
// '[' straight after; i when there is none; NeedMore when the piece ends first.
std::size_t LuaLexer::LongBracketEnd(std::size_t i) const {
    const std::size_t k = EqualsAfter(i + 1);
    if (k == n_ && !last_) return NeedMore;
    return k < n_ && p_[k] == '[' ? k + 1 : i;
}

std::size_t LuaLexer::LexOpenBracket(std::size_t i) {
    const std::size_t end = LongBracketEnd(i);
    if (end == NeedMore) return NeedMore;
    if (end != i) {
        BeginToken(i, "long string");
        level_ = end - i - 2;
        sink_.Open(Region::LongString, {p_ + i, end - i});
        state_ = State::LongStringStart;
        return end;
    }
    const std::size_t k = EqualsAfter(i + 1);  // '[=' without its '[' is no bracket
    sink_.Text(Region::Code, {p_ + i, k - i});
    return k;
}

// "--" starts a comment; a long bracket right after it makes the comment long,
// anything else (a lone '[', '[=' without its '[') leaves it a line comment.
std::size_t LuaLexer::LexDashes(std::size_t i) {
    if (i + 1 == n_ && !last_) return NeedMore;
    if (i + 1 == n_ || p_[i + 1] != '-') {
        sink_.Text(Region::Code, {p_ + i, 1});
        return i + 1;
    }
    if (i + 2 == n_ && !last_) return NeedMore;
    if (i + 2 < n_ && p_[i + 2] == '[') {
        const std::size_t end = LongBracketEnd(i + 2);
        if (end == NeedMore) return NeedMore;
        if (end != i + 2) {
            BeginToken(i, "long comment");
            level_ = end - i - 4;
            sink_.CommentOpens(true);
            sink_.Text(Region::Comment, {p_ + i, end - i});
            state_ = State::LongComment;
            return end;
        }
    }
    sink_.CommentOpens(false);
    state_ = State::LineComment;
    return i;
}

std::size_t LuaLexer::LexLineComment(std::size_t i) {
    const std::size_t j = LineEnd(p_, i, n_);
    if (j > i) return EmitText(Region::Comment, i, j);
    state_ = State::Code;  // the line break belongs to the code after the comment
    return i;
}

// The inside of a long string or long comment: only its own closing bracket ends it.
std::size_t LuaLexer::LexLongBody(std::size_t i, Region where) {
    const std::size_t j = LongBodyRunEnd(p_, i, n_);
    if (j > i) return EmitText(where, i, j);
    if (p_[i] == ']') return LexCloseBracket(i, where);
    return LexBreak(i, where);
}

// A ']' of another level is text, and so are its '='; the next ']' may still close.
std::size_t LuaLexer::LexCloseBracket(std::size_t i, Region where) {
    const std::size_t k = EqualsAfter(i + 1);
    if (k == n_ && !last_) return NeedMore;
    const std::string_view bracket(p_ + i, k + 1 - i);
    if (k < n_ && p_[k] == ']' && k - i - 1 == level_) {
        if (where == Region::LongString)
            sink_.Close(where, bracket);
        else
            sink_.Text(where, bracket);
        state_ = State::Code;
        return k + 1;
    }
    sink_.Text(where, {p_ + i, k - i});
    return k;
}

// Lua drops a line break that comes right after the opening bracket.
std::size_t LuaLexer::LexLongStringStart(std::size_t i) {
    state_ = State::LongString;
    if (!IsLineBreak(p_[i])) return i;
    if (i + 1 == n_ && !last_) {
        state_ = State::LongStringStart;
        return NeedMore;
    }
    const std::size_t length = BreakLength(i);
    sink_.SkippedBreak({p_ + i, length});
    NewLine(i + length);
    return i + length;
}

// The end of the quoted string opening at i, just past its closing quote,
// where it is plain (see LexerSink::PlainString); 0 where it is not, or its
// end is not in the text yet.
std::size_t LuaLexer::PlainStringEnd(std::size_t i) const {
    const char quote = p_[i];
    for (std::size_t j = i + 1;;) {
        while (j < n_ && PlainInString[static_cast<unsigned char>(p_[j])]) ++j;
        if (j == n_) return 0;
        const char c = p_[j];
        if (c == quote) return j + 1;
        if (c == '\\') {
            const std::size_t length = ReadOneByteEscape({p_ + j, n_ - j}).Length;
            if (length == 0) return 0;
            j += length;
        } else if (c == '"' || c == '\'') {
            ++j;  // the other quote
        } else {
            return 0;
        }
    }
}

std::size_t LuaLexer::LexShortString(std::size_t i) {
    std::size_t j = i;
    for (;;) {
        j = ShortStringRunEnd(p_, j, n_);
        if (j == n_ || p_[j] == '\\' || IsLineBreak(p_[j]) || p_[j] == quote_) break;
        ++j;  // the other quote
    }
    if (j > i) return EmitText(Region::ShortString, i, j);
    if (p_[i] == quote_) {
        sink_.Close(Region::ShortString, {p_ + i, 1});
        state_ = State::Code;
        return i + 1;
    }
    if (p_[i] == '\\') return LexEscape(i);
    return Unfinished(i);  // a line break needs its backslash
}

// The escape is read once, here, by the host's Lua, and handed on read.
std::size_t LuaLexer::LexEscape(std::size_t i) {
    if (i + 1 == n_) return last_ ? Unfinished(n_) : NeedMore;
    const LuaEscape escape = ReadLuaEscape({p_ + i, n_ - i}, last_, version_, utf8_);
    if (escape.Text.empty()) return NeedMore;
    sink_.Escape(escape);
    const std::size_t end = i + escape.Text.size();
    if (escape.Kind == EscapeKind::Break)
        NewLine(end);
    else if (escape.Kind == EscapeKind::Skip)
        state_ = State::Spaces;
    return end;
}

// The space after \z, line breaks included, is not part of the string.
std::size_t LuaLexer::LexSpaces(std::size_t i) {
    std::size_t j = i;
    while (j < n_ && IsSkippedSpace(p_[j])) ++j;
    if (j > i) {
        sink_.Escape(SkippedSpace({p_ + i, j - i}));
        return j;
    }
    if (!IsLineBreak(p_[i])) {
        state_ = State::ShortString;
        return i;
    }
    if (i + 1 == n_ && !last_) return NeedMore;
    const std::size_t end = i + BreakLength(i);
    sink_.Escape(SkippedSpace({p_ + i, end - i}));
    NewLine(end);
    return end;
}

std::size_t LuaLexer::LexBreak(std::size_t i, Region where) {
    if (i + 1 == n_ && !last_) return NeedMore;
    const std::size_t length = BreakLength(i);
    sink_.LineBreak(where, {p_ + i, length});
    NewLine(i + length);
    return i + length;
}

std::size_t LuaLexer::BreakLength(std::size_t i) const { return LineBreakLength({p_ + i, n_ - i}); }

// Where text cut by the end of the piece at 'to' can end so that every
// character in it, and every fault, reads as it would with what follows: a
// character cut in two waits for its last bytes, and so does bytes that
// are no character where the next byte may still belong to them (a fault
// takes the byte that makes it one). Faults shift what follows them, so the
// characters are followed from the text's start.
std::size_t LuaLexer::WholeCharactersEnd(std::size_t from, std::size_t to) const {
    if (!utf8_) return to;
    for (std::size_t at = from;;) {
        at += codepage::AsciiPrefix({p_ + at, to - at});
        if (at == to) return to;
        char32_t code = 0;
        const int length = codepage::DecodeUtf8(reinterpret_cast<const unsigned char*>(p_ + at), to - at, code);
        if (length == 0) return at;
        at += static_cast<std::size_t>(length > 0 ? length : -length);
    }
}

std::size_t LuaLexer::EqualsAfter(std::size_t i) const {
    while (i < n_ && p_[i] == '=') ++i;
    return i;
}

// Sends text on, but keeps a character cut off by the end of the piece. A
// character cut short by the byte after the text (a quote, a dash, a line
// break) goes with that byte, so that the fault the sink meets names it,
// wherever the reads fell; the sink stops there.
std::size_t LuaLexer::EmitText(Region where, std::size_t from, std::size_t to) {
    const bool pieceEnds = to == n_ && !last_;
    if (pieceEnds) to = WholeCharactersEnd(from, to);
    if (to == from) return NeedMore;
    // Text that ends in ASCII ends on a character's end: most of it.
    const bool cutShort = utf8_ && !pieceEnds && to < n_ && static_cast<unsigned char>(p_[to - 1]) >= 0x80 &&
                          UnfinishedStart(p_, from, to) != to;
    sink_.Text(where, {p_ + from, to - from + (cutShort ? 1 : 0)});
    return to;
}

// The column is counted only if the token is still open when the text it
// stands in goes, or never ends: most tokens close on the line they open.
void LuaLexer::BeginToken(std::size_t i, const char* kind) {
    tokenKind_ = kind;
    tokenAt_ = p_ + i;
    tokenOffset_ = offset_ + i;
    tokenLineStart_ = lineStart_;
    tokenColumnsBefore_ = columnsBefore_;
    tokenPlace_.Line = line_;
}

void LuaLexer::PlaceToken() {
    if (tokenAt_ == nullptr) return;
    tokenPlace_.Column = 1 + (tokenLineStart_ != nullptr ? CountColumns(tokenLineStart_, tokenAt_, utf8_)
                                                          : tokenColumnsBefore_ + CountColumns(p_, tokenAt_, utf8_));
    tokenAt_ = nullptr;
}

void LuaLexer::NewLine(std::size_t next) {
    ++line_;
    lineStart_ = p_ + next;
    countedTo_ = nullptr;
}

codepage::TextPlace LuaLexer::PlaceOf(const char* p) const {
    // Places are asked for in order along a line, so counting goes on from
    // the last one rather than from the line's start each time.
    const char* from = p_;
    std::size_t columns = columnsBefore_;
    if (countedTo_ != nullptr && p >= countedTo_) {
        from = countedTo_;
        columns = countedColumns_;
    } else if (lineStart_ != nullptr) {
        from = lineStart_;
        columns = 0;
    }
    countedColumns_ = columns + CountColumns(from, p, utf8_);
    countedTo_ = p;
    return {line_, countedColumns_ + 1};
}

// A sink that goes on reads code from the stop: a quoted string ends at its
// line, so one typo does not swallow the rest of the script.
std::size_t LuaLexer::Unfinished(std::size_t stop) {
    PlaceToken();
    sink_.Unfinished(UnfinishedToken(tokenKind_), tokenPlace_, tokenOffset_, p_ + stop);
    state_ = State::Code;
    return stop;
}

}  // namespace luasource
