#include "luasource/internal/ScriptReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "codepage/Ascii.h"
#include "codepage/Unicode.h"
#include "luasource/internal/KeepComments.h"
#include "luasource/internal/LiteralRecorder.h"
#include "luasource/internal/LiteralValue.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaLexer.h"
#include "luasource/internal/ScriptChecker.h"
#include "luasource/internal/ScriptDecoder.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/SourcePlaces.h"

namespace luasource {

namespace {

// The first bytes of U+FFFD at the end of a text, which the next may finish.
std::size_t ReplacementPrefixAtEnd(std::string_view text) {
    // Byte by byte: this is asked of every text beyond ASCII, and a call to compare costs more.
    constexpr std::string_view bytes = codepage::ReplacementUtf8;
    const std::size_t n = text.size();
    if (n >= 2 && text[n - 2] == bytes[0] && text[n - 1] == bytes[1]) return 2;
    return n >= 1 && text[n - 1] == bytes[0] ? 1 : 0;
}

bool SameFinding(const Finding& a, const Finding& b) {
    return a.Where.Offset == b.Where.Offset && a.Kind == b.Kind && a.Message == b.Message;
}

bool Earlier(const Finding& a, const Finding& b) { return a.Where.Offset < b.Where.Offset; }

// Whether some byte could be the character after a misread letter (see
// MayHoldMisreadText): C2 D2 E2 EF, D0 before 80..8F, D1 before 90..BF.
// Cyrillic text most often has none, and so needs no look a character at a
// time; sixteen bytes are judged at once where the processor can.
bool MayFollowMisreadLead(std::string_view text) {
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    for (; i + 17 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        // next < 0x90, unsigned: with the top bit flipped, next < 0x10 signed.
        const __m128i low = _mm_cmplt_epi8(_mm_xor_si128(next, flip), _mm_set1_epi8(0x10));
        const __m128i signs = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC2))),
                                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD2)))),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE2))),
                                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xEF)))));
        const __m128i letters =
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD0))), low),
                         _mm_andnot_si128(low, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD1)))));
        if (_mm_movemask_epi8(_mm_or_si128(signs, letters)) != 0) return true;
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == 0xC2 || c == 0xD2 || c == 0xE2 || c == 0xEF) return true;
        if (i + 1 == n) break;
        const auto next = static_cast<unsigned char>(p[i + 1]);
        if ((c == 0xD0 && next < 0x90) || (c == 0xD1 && next >= 0x90)) return true;
    }
    return false;
}

}  // namespace

// Whether the bytes may hold UTF-8 misread as windows-1251: a letter that a
// UTF-8 lead byte is in windows-1251 (Р or С for a Cyrillic letter's, а..п
// for a three-byte character's, р..ф for a four-byte one's) followed by a
// character that a continuation byte 80..BF is there: Ђ..Џ, ђ..џ, Ґ ґ, a sign
// of U+00A0..U+00BF, one of U+2010..U+2122, or U+FFFD, which an editor shows
// for 0x98 (led by EF, as U+F000..U+FFFF are). Cyrillic text seldom puts
// those after a letter (a closing » now and then, which costs only a look
// at the whole script).
bool MayHoldMisreadText(std::string_view text) {
    if (!MayFollowMisreadLead(text)) return false;
    for (std::size_t at = 0; at + 3 < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]), second = static_cast<unsigned char>(text[at + 1]);
        if (lead < 0x80) {
            at += 1 + codepage::AsciiPrefix(text.substr(at + 1));  // most of a script, eight bytes at a time
            continue;
        }
        const bool misreadLead = (lead == 0xD0 && (second == 0xA0 || second == 0xA1 || second >= 0xB0)) ||
                                 (lead == 0xD1 && second >= 0x80 && second <= 0x84);
        if (misreadLead) {
            const auto next = static_cast<unsigned char>(text[at + 2]), after = static_cast<unsigned char>(text[at + 3]);
            if ((next == 0xD0 && after < 0x90) || (next == 0xD1 && after >= 0x90) || next == 0xC2 || next == 0xD2 ||
                next == 0xE2 || next == 0xEF)
                return true;
        }
        // A character at a time: misread text starts where a character does.
        at += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    return false;
}

// Whether a run may read as anything but the UTF-8 it is, a cheap look
// before the repair's own reading: a run of valid UTF-8 with two Cyrillic
// letters is certainly text (one alone is too little to tell), and undone
// from windows-1251 it is UTF-8 again only where a letter is followed by a
// character that windows-1251 stores as 80..BF (no ASCII, no letter А..я),
// which any such pair here stands for.
// U+FFFD, invalid bytes, and text without a Cyrillic letter (Latin, Greek,
// signs), which may read both ways, are read by the repair.
bool MayReadOtherwise(std::string_view run) {
    int letters = 0;
    bool afterBeyondAscii = false;
    for (std::size_t i = 0; i < run.size();) {
        const auto lead = static_cast<unsigned char>(run[i]);
        if (lead < 0x80) {
            afterBeyondAscii = false;
            ++i;
            continue;
        }
        // The letters А..я (U+0410..U+044F: D0 90..BF, D1 80..8F), most of
        // such runs, are told by their bytes alone.
        const auto next = i + 1 < run.size() ? static_cast<unsigned char>(run[i + 1]) : 0u;
        if ((lead == 0xD0 && next >= 0x90 && next <= 0xBF) || (lead == 0xD1 && next >= 0x80 && next <= 0x8F)) {
            ++letters;
            afterBeyondAscii = true;
            i += 2;
            continue;
        }
        char32_t code = 0;
        const int length = codepage::DecodeUtf8(reinterpret_cast<const unsigned char*>(run.data() + i), run.size() - i, code);
        if (length <= 0 || code == 0xFFFD || afterBeyondAscii) return true;  // no letter, after a character beyond ASCII
        afterBeyondAscii = true;
        i += static_cast<std::size_t>(length);
    }
    return letters < 2;
}

// The literals (or runs) a stretch of clean lines gathers before it goes on.
constexpr std::size_t StretchLiterals = 64;

// The sink of the one lexer: each event goes to the keep comments, the
// escaping rewrite and, if asked, the decoding one, and the reading gathers
// the literals, the U+FFFD and the runs of text of the open stretch.
class ScriptReading : public LexerSink {
public:
    ScriptReading(const ScriptOptions& options, bool decode, ReadingSink& sink)
        : options_(options), sink_(sink), lexer_(*this, Utf8(), options.Version), escaping_(options, lexer_) {
        if (decode) decoding_.emplace(options, lexer_);
        lexer_.OfferPlainStrings(!decode);
    }

    void Feed(std::string_view piece) {
        lexer_.Feed(piece);
        TakeSpan();
        PlaceWhatWaits();
    }
    void Finish() {
        lexer_.Finish();
        TakeSpan();
        End();
    }
    void Read(std::string_view whole) {
        lexer_.Read(whole);
        TakeSpan();
        End();
    }
    void ReadAs(codepage::Encoding from, codepage::Encoding to) {
        options_.Encodings.From = from;
        options_.Encodings.To = to;
        lexer_.CountUtf8(from == codepage::Encoding::Utf8);
        escaping_.ReadAs(from, to);
        if (decoding_) decoding_->ReadAs(from, to);
        lines_ = KeepLines();
        utf8RunTold_ = false;
    }

protected:
    void Text(Region where, std::string_view text) override {
        // Most text is a literal's, ASCII, straight after the literal's last
        // piece in the same piece of the script, with no run of text open and
        // nothing of U+FFFD to join: only the literal takes it.
        if ((where == Region::ShortString || where == Region::LongString) && text.data() == spanTo_ &&
            spanFrom_ != nullptr && readTo_ == spanToOffset_ && !runOpen_ && carried_ == 0 && tailSize_ == 0 &&
            codepage::IsAscii(text)) {
            spanTo_ += text.size();
            spanToOffset_ += text.size();
            readTo_ = spanToOffset_;
            if (plain_ && AllKept(text)) {
                plainTo_ = spanToOffset_;
                return;
            }
            if (!keeping_) Each([&](auto& mode) { mode.Text(where, text); });
            return;
        }
        OtherText(where, text);
    }
    [[gnu::noinline]] void OtherText(Region where, std::string_view text) {
        const std::string_view fresh = Fresh(text);
        // Code the lexer knows for ASCII, with nothing cut before it to join, has nothing to look for.
        const bool ascii = (where == Region::Code && lexer_.TextIsAscii() && carried_ == 0 && tailSize_ == 0) || Look(fresh);
        if (where == Region::Code) {
            CloseRun();
            longComment_ = false;
            if (ascii && fresh.size() == text.size()) Each([&](auto& mode) { mode.AsciiCode(text); });
            else Each([&](auto& mode) { mode.Text(where, text); });
            lines_.Code(fresh, lexer_.LineStart(), [&](const KeepLines::LineEnd& end) { LineEnded(end, true); });
            return;
        }
        if (where == Region::Comment) {
            if (!fresh.empty()) lines_.Comment(fresh, [&] { return Place(fresh.data()); });
            // Most comments of a UTF-8 script are text that can only be the
            // UTF-8 it is (see MayReadOtherwise), whole characters all.
            const bool plainly = Utf8() && !ascii && fresh.size() == text.size() && !MayReadOtherwise(text);
            if ((!ascii || runOpen_) && !(plainly && TellsNothingMore(text))) Take(fresh, true);
            if (plainly && !decoding_) escaping_.SameComment(text);
            else Each([&](auto& mode) { mode.Text(where, text); });
            return;
        }
        if (!ascii || runOpen_) Take(fresh, false);
        Span(text);
        if (!keeping_) Each([&](auto& mode) { mode.Text(where, text); });
    }
    void LineBreak(Region where, std::string_view text) override {
        PlaceBegin();
        const std::string_view fresh = Fresh(text);
        Look(fresh);
        CloseRun();
        Span(text);
        if (!keeping_) Each([&](auto& mode) { mode.LineBreak(where, text); });
        longComment_ = where == Region::Comment;
        LineEnded(lines_.EndLine(where == Region::Comment), where == Region::Code);
    }
    // A delimiter is ASCII: the look for U+FFFD has nothing in it, unless it finishes one cut before it.
    void Open(Region where, std::string_view delimiter) override {
        const std::string_view fresh = Fresh(delimiter);
        if (carried_ != 0 || tailSize_ != 0) Look(fresh);
        Join(fresh);
        lines_.Other(false);
        longComment_ = false;
        // The open literal is read into one of its own, whose room stays from literal to literal.
        luasource::Literal& literal = current_.Literal;
        literal.Kind = where == Region::LongString ? LiteralKind::LongBracket : LiteralKind::Quoted;
        openFirst_ = delimiter[0];
        openSize_ = delimiter.size();
        closeSize_ = 0;
        named_ = false;
        literal.Begin = {};
        literal.Begin.Offset = lexer_.OffsetOf(delimiter.data());
        literal.End = {};
        literal.Value.clear();
        literal.Escaped.clear();
        literal.Decoded.clear();
        literal.NeedsEscape = literal.Faulty = literal.LineTakesComment = false;
        current_.AsWritten.clear();
        escapes_.clear();
        openAt_ = delimiter.data();
        beyondAscii_ = false;
        beginPlaced_ = false;
        open_ = true;
        Span(delimiter);
        keeping_ = lines_.InBlock();
        literal.Kept = keeping_;
        foundAtOpen_ = escaping_.Findings().size();
        // A check's quoted literal is told to the escaping only once it shows
        // something that escaping may change or judge (see TellPlain).
        if (!decoding_ && !keeping_ && where == Region::ShortString) {
            plain_ = true;
            plainTo_ = literal.Begin.Offset + delimiter.size();
            return;
        }
        if (!keeping_) Each([&](auto& mode) { mode.Open(where, delimiter); });
    }
    void Close(Region where, std::string_view delimiter) override {
        const std::string_view fresh = Fresh(delimiter);
        if (carried_ != 0 || tailSize_ != 0) Look(fresh);
        Join(fresh);
        lines_.Other(false);
        Span(delimiter);
        if (std::exchange(plain_, false)) escaping_.PlainLiteral(delimiter);
        else if (!keeping_) Each([&](auto& mode) { mode.Close(where, delimiter); });
        EndLiteral(delimiter, delimiter.data() + delimiter.size(), false);
    }
    // Most of a check's literals, taken whole: as Open, Close and the events
    // between leave the reading of a plain literal (see TellPlain), where
    // nothing else waits on its bytes: no run of text, no U+FFFD or
    // misreading to join, no block that keeps it, no byte already taken.
    bool PlainString(std::string_view literal) override {
        if (decoding_ || runOpen_ || carried_ != 0 || tailSize_ != 0 || lines_.InBlock()) return false;
        const std::size_t from = lexer_.OffsetOf(literal.data());
        if (readTo_ > from) return false;
        readTo_ = takenTo_ = from + literal.size();
        if (Utf8()) runEnd_ = readTo_;
        lines_.Other(false);
        longComment_ = false;
        escaping_.PlainLiteral(literal.substr(literal.size() - 1));
        return true;
    }
    void SkippedBreak(std::string_view text) override {
        PlaceBegin();
        const std::string_view fresh = Fresh(text);
        Look(fresh);
        CloseRun();
        lines_.Other(false);
        Span(text);
        if (!keeping_) Each([&](auto& mode) { mode.SkippedBreak(text); });
        LineEnded(lines_.EndLine(false), false);
    }
    void Escape(const LuaEscape& escape) override {
        const std::string_view text = escape.Text;
        // The literal's value takes each escape as the lexer read it, but
        // those of one byte in decimal, which it reads again alike (see HeldEscape).
        if (open_ && !(escape.Kind == EscapeKind::Bytes && text.size() >= 2 && IsDigit(text[1]))) {
            HeldEscape& held = escapes_.emplace_back();
            held.Offset = lexer_.OffsetOf(text.data()) - current_.Literal.Begin.Offset;
            held.Size = text.size();
            // Field by field, and of the bytes only those it stands for: the
            // lexer has just written the escape a byte at a time, and a copy
            // of it whole would read it back in wider words, which the
            // processor can only do once those bytes have left for its cache.
            LuaEscape& read = held.Read;
            read.Kind = escape.Kind;
            read.Count = escape.Count;
            for (std::size_t k = 0; k < escape.Count; ++k) read.Bytes[k] = escape.Bytes[k];
            read.Length = escape.Length;
            read.Why = escape.Why;
        }
        // Most escapes are a backslash and ASCII that ends no line, inside a
        // literal whose line is already told of code: only the literal takes them.
        if (text.size() >= 2 && static_cast<unsigned char>(text[1]) < 0x80 && !IsLineBreak(text[1]) && text[0] == '\\' &&
            !runOpen_ && carried_ == 0 && tailSize_ == 0 && spanFrom_ != nullptr) {
            const char* const end = text.data() + text.size();
            if (end > spanTo_) {
                spanToOffset_ += static_cast<std::size_t>(end - spanTo_);
                spanTo_ = end;
            }
            readTo_ = std::max(readTo_, spanToOffset_);
            if (plain_ && escape.Kind == EscapeKind::Bytes) {
                plainTo_ = lexer_.OffsetOf(end);
                return;
            }
            if (!keeping_) Each([&](auto& mode) { mode.Escape(escape); });
            return;
        }
        OtherEscape(escape);
    }
    [[gnu::noinline]] void OtherEscape(const LuaEscape& escape) {
        const std::string_view text = escape.Text;
        const std::string_view fresh = Fresh(text);
        const bool ascii = Look(fresh);
        lines_.Other(false);
        // A backslash and a line break, or the space that \z skips, which may hold breaks.
        const bool breaks = !fresh.empty() && (fresh[0] == '\\' ? fresh.size() > 1 && IsLineBreak(fresh[1])
                                                                 : fresh.find_first_of("\r\n") != std::string_view::npos);
        if (breaks) CloseRun();
        else if (!ascii || runOpen_) Take(fresh, false);
        Span(text);
        if (!keeping_) Each([&](auto& mode) { mode.Escape(escape); });
        if (!breaks) return;
        PlaceBegin();
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (!IsLineBreak(fresh[i])) continue;
            i += LineBreakLength(fresh.substr(i)) - 1;
            LineEnded(lines_.EndLine(false), false);
        }
    }
    void CommentOpens(bool longComment) override {
        lines_.Opens(longComment);
        shortComment_ = !longComment;
    }
    void ByteOrderMark(std::string_view text) override {
        Fresh(text);
        CloseRun();
        Each([&](auto& mode) { mode.ByteOrderMark(text); });
    }
    void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset, const char* stop) override {
        PlaceBegin();
        CloseRun();
        lines_.Unfinished();
        if (!open_) {
            longComment_ = false;
            Each([&](auto& mode) { mode.Unfinished(message, start, startOffset, stop); });
            return;
        }
        // A kept literal left open is still told, as the rewrite does not.
        if (keeping_) {
            escaping_.Findings().push_back({.Kind = FindingKind::Syntax, .Where = {start, startOffset},
                                            .Length = lexer_.OffsetOf(stop) - startOffset, .Message = std::string(message),
                                            .End = Place(stop)});
        } else {
            Each([&](auto& mode) { mode.Unfinished(message, start, startOffset, stop); });
        }
        EndLiteral({}, stop, true);
    }

private:
    bool Utf8() const { return options_.Encodings.From == codepage::Encoding::Utf8; }

    // A UTF-8 character cut short by the byte after it comes with that
    // byte, which the next event brings again: the reading's own account
    // of the bytes (a literal as written, the runs, the keep comments) takes
    // each byte once. The rewrites are told the events as they come.
    std::string_view Fresh(std::string_view text) {
        const std::size_t from = lexer_.OffsetOf(text.data());
        const std::size_t seen = readTo_ > from ? std::min(readTo_ - from, text.size()) : 0;
        readTo_ = std::max(readTo_, from + text.size());
        return text.substr(seen);
    }
    SourcePlace Place(const char* p) const { return {lexer_.PlaceOf(p), lexer_.OffsetOf(p)}; }
    // The open literal's bytes as written, taken as one span of the piece
    // being read (where a byte that comes again counts once), and kept when
    // the literal ends or the piece goes.
    void Span(std::string_view text) {
        if (!open_) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        if (spanFrom_ == nullptr) {
            // A byte the last piece took already, that the lexer held back and sends again.
            spanFrom_ = text.data() + (takenTo_ > from ? std::min(takenTo_ - from, text.size()) : 0);
            spanTo_ = spanFrom_;
        }
        if (text.data() + text.size() > spanTo_) {
            spanTo_ = text.data() + text.size();
            spanToOffset_ = from + text.size();
        }
    }
    void DropSpan() {
        if (spanFrom_ == nullptr) return;
        spanFrom_ = spanTo_ = nullptr;
        takenTo_ = spanToOffset_;
    }
    void TakeSpan() {
        if (spanFrom_ == nullptr) return;
        current_.AsWritten.append(spanFrom_, static_cast<std::size_t>(spanTo_ - spanFrom_));
        spanFrom_ = spanTo_ = nullptr;
        takenTo_ = spanToOffset_;
    }

    template <class Event>
    void Each(const Event& event) {
        if (plain_) TellPlain();
        event(escaping_);
        if (decoding_) event(*decoding_);
    }

    // Of a check's quoted literal, the escaping is told nothing while it
    // holds only printable ASCII, tabs and escapes of bytes: it would write
    // them as they stand and find nothing, so that the literal ends as one
    // it leaves unchanged. At the first other event it is told the opening
    // and what it would have written so far, and reads on from there.
    static bool AllKept(std::string_view text) {
        for (const char c : text)
            if (!IsKept(c)) return false;
        return true;
    }
    void TellPlain() {
        plain_ = false;
        escaping_.Open(Region::ShortString, {&openFirst_, 1});
        // The literal's bytes so far are those taken from the pieces before, then the span.
        const std::size_t upTo = plainTo_ - current_.Literal.Begin.Offset;
        const auto tell = [&](std::string_view part, std::size_t at) {
            const std::size_t from = std::max<std::size_t>(at, 1), to = std::min(upTo, at + part.size());
            if (from < to) escaping_.AsWritten(part.substr(from - at, to - from));
        };
        tell(current_.AsWritten, 0);
        if (spanFrom_ != nullptr) tell({spanFrom_, static_cast<std::size_t>(spanTo_ - spanFrom_)}, current_.AsWritten.size());
    }

    void EndLiteral(std::string_view close, const char* end, bool unfinished) {
        open_ = false;
        ReadLiteral& read = current_;
        luasource::Literal& literal = read.Literal;
        closeSize_ = close.size();
        literal.End.Offset = lexer_.OffsetOf(end);
        // The literal's bytes as written are copied only where something is told of it.
        const bool ascii = !beyondAscii_;
        const bool stopped = escaping_.Stopped();
        const bool judgeValue = decoding_ || stopped || escaping_.EscapeToJudge();
        const bool told = keeping_ || judgeValue || (escaping_.Told() && !stopped) || unfinished || !ascii;
        if (told) TakeSpan();
        else DropSpan();
        if (std::exchange(keeping_, false)) {
            NameDelimiters();
            PlaceLiteral(literal, end);
            Settle(read, true, unfinished, escapes_);
            Keep(unfinished);
            return;
        }
        literal.Faulty = stopped;
        literal.NeedsEscape = escaping_.Told() && !stopped;
        // A check needs a literal's escaped text only for the fix of one that needs it, and its
        // value only for what the value tells: the common clean literal costs neither.
        if (decoding_ || literal.NeedsEscape) literal.Escaped = stopped ? read.AsWritten : std::string(escaping_.LiteralWritten());
        if (decoding_) {
            literal.Decoded = decoding_->Stopped() ? read.AsWritten : std::string(decoding_->LiteralWritten());
            literal.Faulty = literal.Faulty || decoding_->Stopped();
        }
        // Its places matter to what is told of it: a fix, its misreading, a finding of its value.
        if (told) PlaceLiteral(literal, end);
        if (judgeValue) {
            NameDelimiters();
            ReadValue(literal, read.AsWritten, escapes_);
        }
        // A check has nothing to say of a literal of ASCII with no finding in
        // it, kept or not: only the editor's reading keeps every one.
        if (decoding_ || told || escaping_.Findings().size() != foundAtOpen_) Keep(unfinished);
    }
    void Keep(bool unfinished) {
        NameDelimiters();
        // One not kept yet may be by its line's end, when the escapes read are another literal's.
        endedEscapes_.emplace_back();
        if (!current_.Literal.Kept) endedEscapes_.back() = escapes_;
        stretch_.Literals.push_back(std::move(current_));
        unfinished_.push_back(unfinished);
    }

    // The open literal's delimiters are written out only for a literal that
    // is told of: a quote, or a long bracket of its level; none where the
    // literal is left open.
    void NameDelimiters() {
        if (std::exchange(named_, true)) return;
        luasource::Literal& literal = current_.Literal;
        const bool quoted = openFirst_ != '[';
        literal.Open.assign(openSize_, '=');
        literal.Open.front() = openFirst_;
        literal.Open.back() = openFirst_;
        literal.Close.assign(closeSize_, '=');
        if (closeSize_ == 0) return;
        literal.Close.front() = quoted ? openFirst_ : ']';
        literal.Close.back() = quoted ? openFirst_ : ']';
    }

    // A literal's places are counted only where they matter, while its bytes
    // are still in the piece: its start at the latest when its line or the piece ends.
    void PlaceBegin() {
        if (open_) PlaceOpening();
    }
    void PlaceOpening() {
        if (beginPlaced_) return;
        current_.Literal.Begin = Place(openAt_);
        beginPlaced_ = true;
    }
    void PlaceLiteral(luasource::Literal& literal, const char* end) {
        PlaceOpening();
        literal.End = Place(end);
    }
    void PlaceWhatWaits() { PlaceBegin(); }

    // A literal kept by its line: as it was read, with none of what the
    // rewrites found in it; only what every Lua says of it stays.
    void Settle(ReadLiteral& read, bool byBlock, bool unfinished, std::span<const HeldEscape> escapes) {
        luasource::Literal& literal = read.Literal;
        literal.Kept = true;
        literal.NeedsEscape = false;
        literal.Escaped = read.AsWritten;
        if (decoding_) literal.Decoded = read.AsWritten;
        literal.Faulty = unfinished;
        if (!byBlock) {
            Drop(escaping_.Findings(), literal, unfinished);
            if (decoding_) Drop(decoding_->Findings(), literal, unfinished);
        }
        ReadValue(literal, read.AsWritten, escapes);
    }

    // The rewrites' findings in a kept literal go, save that it is left open.
    static void Drop(std::vector<Finding>& findings, const luasource::Literal& literal, bool unfinished) {
        std::erase_if(findings, [&](const Finding& f) {
            const bool inside = f.Where.Offset >= literal.Begin.Offset && f.Where.Offset < literal.End.Offset;
            return inside && !(unfinished && f.Kind == FindingKind::Syntax && f.Where.Offset == literal.Begin.Offset &&
                               f.Length == literal.End.Offset - literal.Begin.Offset);
        });
    }

    // The value, and the escapes too large for a byte as findings.
    void ReadValue(luasource::Literal& literal, std::string_view text, std::span<const HeldEscape> escapes) {
        LiteralValueRead value = ReadLiteralValue(text, literal.Open.size(), literal.Close.size(), escapes, options_.Encodings.From,
                                                  options_.Encodings.Strings, options_.Version);
        literal.Value = std::move(value.Bytes);
        for (const TextSpan& escape : value.TooLarge) {
            literal.Faulty = true;
            Refuse(literal, text, escape, DecimalEscapeTooLarge());
        }
        // The rewriter writes the rest of such a literal and leaves the escape
        // to the host's Lua, as the view's edits must too.
        for (LiteralValueRead::Refusal& refusal : value.Refused) Refuse(literal, text, refusal.Escape, std::move(refusal.Reason));
    }

    void Refuse(const luasource::Literal& literal, std::string_view text, TextSpan escape, std::string reason) {
        const SourcePlace where = Advance(literal.Begin, text.substr(0, escape.Offset), Utf8());
        escaping_.Findings().push_back({.Kind = FindingKind::Syntax, .Where = where, .Length = escape.Length,
                                        .Message = std::move(reason),
                                        .End = Advance(where, text.substr(escape.Offset, escape.Length), Utf8())});
    }

    // The literals that ended on the line are kept or not; where nothing is
    // open past the line's end, the stretch is done.
    void LineEnded(const KeepLines::LineEnd& end, bool atCode) {
        if (end.Unmatched) escaping_.Findings().push_back(lines_.TakeUnmatched());
        for (; settled_ < stretch_.Literals.size(); ++settled_) {
            ReadLiteral& read = stretch_.Literals[settled_];
            read.Literal.LineTakesComment = atCode && end.TakesComment;
            if (read.Literal.Kept) continue;  // by a block, settled as it ended
            if (end.Keeps) Settle(read, false, unfinished_[settled_], endedEscapes_[settled_]);
        }
        EndRunLine();
        if (!atCode || open_ || longComment_) return;
        // Lines of clean code go on together for a while, which costs less;
        // what was found goes on at its line's end.
        if (stretch_.Literals.size() < StretchLiterals && stretch_.Runs.size() < StretchLiterals &&
            stretch_.Replacements.empty() && escaping_.Findings().empty() && (!decoding_ || decoding_->Findings().empty()))
            return;
        TellStretch();
    }

    void TellStretch() {
        std::vector<Finding>& found = stretch_.Findings;
        found = std::move(escaping_.Findings());
        escaping_.Findings().clear();
        if (decoding_) {
            // Decoding meets the same faults, save where it writes a character
            // that escaping would not (into windows-1251).
            const std::size_t told = found.size();
            for (Finding& finding : decoding_->Findings()) {
                const auto first = found.begin(), last = first + static_cast<std::ptrdiff_t>(told);
                if (std::none_of(first, last, [&](const Finding& f) { return SameFinding(f, finding); }))
                    found.push_back(std::move(finding));
            }
            decoding_->Findings().clear();
        }
        std::stable_sort(found.begin(), found.end(), Earlier);
        stretch_.InBlock = lines_.InBlock();
        sink_.Stretch(stretch_);
        stretch_.Literals.clear();
        stretch_.Findings.clear();
        stretch_.Replacements.clear();
        stretch_.Runs.clear();
        stretch_.UnmatchedBegin.reset();  // what may hold misread text stays so
        settled_ = 0;
        unfinished_.clear();
        endedEscapes_.clear();
    }

    void End() {
        LineEnded(lines_.EndLine(false), true);
        stretch_.UnmatchedBegin = lines_.Finish();
        open_ = false;
        longComment_ = false;
        TellStretch();
    }

    // Each U+FFFD of a UTF-8 script, wherever it stands, and one that a cut between pieces splits.
    // Returns whether the text is all ASCII, which the open literal and the runs ask too.
    bool Look(std::string_view text) {
        // Most text is ASCII, where there is nothing to look for.
        const std::size_t ascii = codepage::AsciiPrefix(text);
        const bool allAscii = ascii == text.size();
        beyondAscii_ = beyondAscii_ || (open_ && !allAscii);
        if (!Utf8() || text.empty()) return allAscii;
        if (allAscii && carried_ == 0 && tailSize_ == 0) return true;
        LookForMisread(text, ascii);
        constexpr std::string_view bytes = codepage::ReplacementUtf8;
        if (carried_ > 0) {
            const std::size_t rest = bytes.size() - carried_;
            if (text.substr(0, rest) == bytes.substr(carried_)) Replacement(carriedAt_, text.data() + rest);
            carried_ = 0;
        }
        for (std::size_t at = text.find(bytes, ascii); at != std::string_view::npos; at = text.find(bytes, at + bytes.size()))
            Replacement(Place(text.data() + at), text.data() + at + bytes.size());
        if (const std::size_t k = ReplacementPrefixAtEnd(text)) {
            carried_ = k;
            carriedAt_ = Place(text.data() + text.size() - k);
        }
        return allAscii;
    }
    // The look for misread text, with the last bytes of the text before for what a cut splits.
    void LookForMisread(std::string_view text, std::size_t ascii) {
        if (stretch_.MayHoldMisread) return;
        if (tailSize_ > 0) {
            char joint[6];
            std::memcpy(joint, tail_, tailSize_);
            const std::size_t head = std::min<std::size_t>(3, text.size());
            std::memcpy(joint + tailSize_, text.data(), head);
            stretch_.MayHoldMisread = MayHoldMisreadText({joint, tailSize_ + head});
        }
        stretch_.MayHoldMisread = stretch_.MayHoldMisread || MayHoldMisreadText(text.substr(ascii));
        // A text that ends in ASCII leaves nothing to join to the next.
        const std::size_t keep = std::min<std::size_t>(3, text.size());
        tailSize_ = static_cast<unsigned char>(text.back()) >= 0x80 ? keep : 0;
        std::memcpy(tail_, text.data() + text.size() - tailSize_, tailSize_);
    }
    void Replacement(SourcePlace at, const char* end) {
        stretch_.Replacements.push_back({.Kind = FindingKind::WrongEncoding, .Where = at, .Length = codepage::ReplacementUtf8.size(),
                                         .Message = ReplacementCharacterMessage(), .Level = Severity::Error, .End = Place(end)});
    }

    // The runs of text, as TextRuns finds them, of a UTF-8 script: a run
    // goes on across pieces of string and comment text that follow each
    // other with no line break and no code between (a delimiter or an
    // escape joins them).
    void CloseRun() {
        if (!runOpen_) return;
        runOpen_ = false;
        lineRuns_.push_back(std::move(run_));
        run_ = {};
    }
    void Join(std::string_view text) {
        if (!Utf8()) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        if (from != runEnd_) CloseRun();
        runEnd_ = from + text.size();
        if (runOpen_) pendingAscii_.append(text);
    }
    void Take(std::string_view text, bool comment) {
        if (!Utf8() || text.empty()) return;
        // ASCII that no open run waits for is no run's.
        if (!runOpen_ && static_cast<unsigned char>(text[0]) < 0x80 && codepage::IsAscii(text)) return;
        const std::size_t from = lexer_.OffsetOf(text.data());
        if (from != runEnd_) CloseRun();
        runEnd_ = from + text.size();
        std::size_t first = 0;
        while (first < text.size() && static_cast<unsigned char>(text[first]) < 0x80) ++first;
        if (first == text.size()) {
            if (runOpen_) pendingAscii_.append(text);
            return;
        }
        std::size_t last = text.size();
        while (static_cast<unsigned char>(text[last - 1]) < 0x80) --last;
        if (!runOpen_) {
            runOpen_ = true;
            run_.Begin = Place(text.data() + first);
            run_.Comment = comment;
            pendingAscii_.clear();
        } else {
            run_.Bytes.append(pendingAscii_);
            run_.Bytes.append(text.substr(0, first));
        }
        run_.Bytes.append(text.substr(first, last - first));
        // Placed now: code that closes the run may come with the lines after it.
        run_.End = Place(text.data() + last);
        pendingAscii_.assign(text.substr(last));
    }
    // Whether the comment text that can only be the UTF-8 it is (see
    // MayReadOtherwise) ends a line whose only run it is, when such a run was
    // told before: all such a run tells of the script is told already, and it
    // is never read with others of its line, as the line has none. Most
    // comments of a UTF-8 script are such, and are not gathered at all.
    bool TellsNothingMore(std::string_view text) {
        if (!shortComment_ || runOpen_ || !lineRuns_.empty()) return false;
        const std::string_view lexed = lexer_.Lexed();
        const char* const end = text.data() + text.size();
        if (end == lexed.data() + lexed.size() || !IsLineBreak(*end)) return false;
        return std::exchange(utf8RunTold_, true);
    }
    void EndRunLine() {
        CloseRun();
        runEnd_ = static_cast<std::size_t>(-1);
        for (ReadStretch::Run& run : lineRuns_) {
            run.Line = line_;
            stretch_.Runs.push_back(std::move(run));
        }
        lineRuns_.clear();
        ++line_;
    }

    ScriptOptions options_;
    ReadingSink& sink_;
    LuaLexer lexer_;
    LiteralRecorder<ScriptChecker> escaping_;
    std::optional<LiteralRecorder<ScriptDecoder>> decoding_;
    KeepLines lines_;
    ReadStretch stretch_;
    ReadLiteral current_;           // the literal open, or ended last
    std::vector<HeldEscape> escapes_;  // of the open literal, as the lexer read them
    std::size_t foundAtOpen_ = 0;   // the escaping rewrite's findings as it opened
    std::size_t settled_ = 0;       // the literals of the stretch before it are settled
    std::vector<bool> unfinished_;  // for each ended literal of the stretch, whether it was left open
    std::vector<std::vector<HeldEscape>> endedEscapes_;  // and the escapes of each not kept as it ended
    bool open_ = false;         // the last literal of the stretch is open
    bool plain_ = false;        // the open literal is not told to the escaping yet (see TellPlain)
    std::size_t plainTo_ = 0;   // and the script's bytes up to here are in it
    bool keeping_ = false;      // the open literal is in a block
    bool longComment_ = false;  // the line ends inside a long comment
    std::size_t readTo_ = 0;    // the bytes of the script the reading has taken
    const char* spanFrom_ = nullptr;
    const char* spanTo_ = nullptr;
    std::size_t spanToOffset_ = 0;
    const char* openAt_ = nullptr;  // the open literal's first byte, until its place is counted
    bool beginPlaced_ = true;
    bool beyondAscii_ = false;  // the open literal has a byte beyond ASCII
    char openFirst_ = '"';  // the open literal's delimiters: the first byte and size of its opening,
    std::size_t openSize_ = 1;
    std::size_t closeSize_ = 0;  // and the size of its closing (none while it is open)
    bool named_ = false;         // and whether its literal holds them written out
    std::size_t takenTo_ = 0;  // the script's bytes that spans have taken
    char tail_[3] = {};           // the last bytes of the last text, where it ends beyond ASCII
    std::size_t tailSize_ = 0;
    std::size_t carried_ = 0;   // the first bytes of a U+FFFD at the end of the last text
    SourcePlace carriedAt_;
    // The run of text open, the runs of the line so far.
    ReadStretch::Run run_;
    bool runOpen_ = false;
    std::size_t runEnd_ = static_cast<std::size_t>(-1);
    std::string pendingAscii_;  // after the open run's last byte beyond ASCII
    std::vector<ReadStretch::Run> lineRuns_;
    std::size_t line_ = 0;
    bool shortComment_ = false;  // the comment open, or met last, ends with its line
    bool utf8RunTold_ = false;   // a run that can only be UTF-8 is gathered already
};

ScriptReader::ScriptReader(const ScriptOptions& options, bool decode, ReadingSink& sink)
    : reading_(std::make_unique<ScriptReading>(options, decode, sink)) {}
ScriptReader::~ScriptReader() = default;
void ScriptReader::Feed(std::string_view piece) { reading_->Feed(piece); }
void ScriptReader::Finish() { reading_->Finish(); }
void ScriptReader::Read(std::string_view whole) { reading_->Read(whole); }
void ScriptReader::ReadAs(codepage::Encoding from, codepage::Encoding to) { reading_->ReadAs(from, to); }

}  // namespace luasource
