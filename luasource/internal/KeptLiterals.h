// KeptLiterals: a mode of the rewrite that leaves the literals its keep comments name as written.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "codepage/Encoding.h"
#include "codepage/TextFault.h"
#include "codepage/TextPlace.h"
#include "luasource/internal/KeepComments.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/OutputBuffer.h"
#include "luasource/internal/LuaLexer.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// Over a mode (ScriptEscaper, ScriptChecker, ScriptDecoder): each kept
// literal goes out byte for byte as it was read, untranscoded, since its
// value is what its writer wanted, and nothing is told of it.
//
// A keep comment follows its literal on the literal's last line, so each
// literal is rewritten as it comes, and what was written from its opening
// on, with what was found, waits until that line ends: then the comment has
// been read, and the literal goes out as rewritten or as it was read. A
// fault in such a literal waits as well, since a kept literal has none; one
// after it on its line waits for the line's end too, for the literal's may
// come first. Inside a block the literal is known to be kept as it opens,
// and the mode never sees it. Findings after an unmatched begin wait for its
// end, or for the end of the script, which tells that begin in its place.
template <class Mode>
class KeptLiterals : public Mode {
public:
    explicit KeptLiterals(const ScriptOptions& options) : Mode(options) {
        if (Mode::TakesPlainLiterals()) this->OfferPlainStrings();
    }

protected:
    // Whether the literal open now is kept by a block; one kept by its line
    // is known only when the line ends.
    bool Keeping() const { return keeping_; }

    // In a pass (see Pass) each event goes to the mode in a call that is all
    // of this one; the rest of each is a call of its own.
    void Open(Region where, std::string_view delimiter) override {
        if (passing_ && where == Region::ShortString) {
            Mode::Open(where, delimiter);
            return;
        }
        OpenHere(where, delimiter);
    }
    [[gnu::noinline]] void OpenHere(Region where, std::string_view delimiter) {
        if (passing_) {
            if (where == Region::ShortString || ClosesInPass(delimiter)) {
                Mode::Open(where, delimiter);
                return;
            }
            EndPass();
        }
        lines_.Other(false);
        if (lines_.InBlock()) {
            keeping_ = true;
            this->EndCodeRun();
            this->out_.Append(delimiter);
            return;
        }
        if (failed_) return;
        if (where == Region::ShortString && LineKeepsNothing(delimiter.data())) {
            free_ = true;
            Guard([&] { Mode::Open(where, delimiter); });
            return;
        }
        Held& literal = HoldOne();
        literal.OutFrom = this->out_.View().size();
        literal.FoundFrom = this->Found().size();
        literal.AsWritten.clear();
        open_ = true;
        Holds(delimiter);
        Guard([&] { Mode::Open(where, delimiter); });
    }
    // A plain string in a pass, or on a line that keeps nothing, goes to the
    // mode whole, as a literal of its line would.
    bool PlainString(std::string_view literal) override {
        if (passing_) {
            Mode::PlainLiteral(literal);
            return true;
        }
        if (failed_ || open_ || keeping_ || lines_.InBlock() || !LineKeepsNothing(literal.data())) return false;
        lines_.Other(false);
        takenTo_ = this->Lexer().OffsetOf(literal.data() + literal.size());
        Mode::PlainLiteral(literal);
        return true;
    }
    void Close(Region where, std::string_view delimiter) override {
        if (passing_) {
            Mode::Close(where, delimiter);
            return;
        }
        CloseHere(where, delimiter);
    }
    [[gnu::noinline]] void CloseHere(Region where, std::string_view delimiter) {
        lines_.Other(false);
        if (std::exchange(keeping_, false)) {
            this->out_.Append(delimiter);
            return;
        }
        if (std::exchange(free_, false)) {
            takenTo_ = this->Lexer().OffsetOf(delimiter.data() + delimiter.size());
            if (!failed_) Guard([&] { Mode::Close(where, delimiter); });
            return;
        }
        if (!Holds(delimiter)) return;
        if (!Last().Fault) {
            try {
                Mode::Close(where, delimiter);
            } catch (const codepage::TextFault& fault) {
                FaultInHeld(fault);
            }
        }
        EndHeld();
    }
    void Text(Region where, std::string_view text) override {
        if (passing_ && (where != Region::Code || text.data() + text.size() <= passTo_)) {
            Mode::Text(where, text);
            return;
        }
        TextHere(where, text);
    }
    // Out of a pass, a literal's text is most of what comes, and is held: its path is short.
    [[gnu::noinline]] void TextHere(Region where, std::string_view text) {
        if (passing_) EndPass();
        if (keeping_) {
            this->out_.Append(text);
            return;
        }
        if (where != Region::ShortString && where != Region::LongString) {
            OutsideText(where, text);
            return;
        }
        if (free_) {
            if (!failed_) Guard([&] { Mode::Text(where, text); });
            return;
        }
        if (!Holds(text) || Last().Fault) return;
        try {
            Mode::Text(where, text);
        } catch (const codepage::TextFault& fault) {
            FaultInHeld(fault);
        }
    }
    [[gnu::noinline]] void OutsideText(Region where, std::string_view text) {
        if (where == Region::Code) {
            if (!failed_) Guard([&] { Mode::Text(where, text); });
            const char* const lineStart = this->Lexer().LineStart();
            lines_.Code(text, lineStart, [&](const KeepLines::LineEnd& end) { LineEnded(end); });
            if (lineStart > text.data() && lineStart <= text.data() + text.size()) Pass(lineStart);
            return;
        }
        if (where == Region::Comment) {
            lines_.Comment(text, [&] { return SourcePlace{this->Lexer().PlaceOf(text.data()), this->Lexer().OffsetOf(text.data())}; });
            if (!failed_) Guard([&] { Mode::Text(where, text); });
        }
    }
    void LineBreak(Region where, std::string_view text) override {
        if (passing_ && text.data() < passTo_) {
            Mode::LineBreak(where, text);
            return;
        }
        LineBreakHere(where, text);
    }
    [[gnu::noinline]] void LineBreakHere(Region where, std::string_view text) {
        if (passing_) EndPass();
        if (keeping_) {
            this->out_.Append(text);
        } else if (where == Region::Code || where == Region::Comment) {
            if (!failed_) Guard([&] { Mode::LineBreak(where, text); });
        } else if (Holds(text) && !Last().Fault) {
            Guard([&] { Mode::LineBreak(where, text); });
        }
        LineEnded(lines_.EndLine(where == Region::Comment));
        Pass(text.data() + text.size());
    }
    void SkippedBreak(std::string_view text) override {
        if (passing_) {
            Mode::SkippedBreak(text);
            return;
        }
        lines_.Other(false);
        if (keeping_) this->out_.Append(text);
        else if (Holds(text) && !Last().Fault) Guard([&] { Mode::SkippedBreak(text); });
        LineEnded(lines_.EndLine(false));
    }
    void Escape(const LuaEscape& escape) override {
        if (passing_) {
            Mode::Escape(escape);
            return;
        }
        EscapeHere(escape);
    }
    [[gnu::noinline]] void EscapeHere(const LuaEscape& escape) {
        const std::string_view text = escape.Text;
        if (free_ && text.size() >= 2 && text[0] == '\\' && !IsLineBreak(text[1])) {
            if (!failed_) Guard([&] { Mode::Escape(escape); });
            return;
        }
        // Most escapes are a backslash and ASCII that ends no line, in a held
        // literal whose span is open: the line has code already.
        if (open_ && Last().SpanFrom != nullptr && text.size() >= 2 && text[0] == '\\' &&
            static_cast<unsigned char>(text[1]) < 0x80 && !IsLineBreak(text[1])) {
            Held& literal = Last();
            const char* const end = text.data() + text.size();
            if (end > literal.SpanTo) literal.SpanTo = end;
            if (literal.Fault) return;
            try {
                Mode::Escape(escape);
            } catch (const codepage::TextFault& fault) {
                FaultInHeld(fault);
            }
            return;
        }
        OtherEscape(escape);
    }
    [[gnu::noinline]] void OtherEscape(const LuaEscape& escape) {
        const std::string_view text = escape.Text;
        lines_.Other(false);
        if (keeping_) this->out_.Append(text);
        else if (free_) {
            if (!failed_) Guard([&] { Mode::Escape(escape); });
        } else if (Holds(text) && !Last().Fault) Guard([&] { Mode::Escape(escape); });
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n' && text[i] != '\r') continue;
            if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != text[i]) ++i;
            LineEnded(lines_.EndLine(false));
        }
    }
    void CommentOpens(bool longComment) override {
        if (!passing_) lines_.Opens(longComment);
    }
    void ByteOrderMark(std::string_view text) override {
        if (!failed_) Guard([&] { Mode::ByteOrderMark(text); });
    }
    // A kept literal left open is still left as written: Lua will say what it thinks of it.
    void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset, const char* stop) override {
        if (passing_) {
            Mode::Unfinished(message, start, startOffset, stop);
            return;
        }
        lines_.Unfinished();
        if (std::exchange(keeping_, false)) return;
        if (std::exchange(free_, false)) {
            if (!failed_) Guard([&] { Mode::Unfinished(message, start, startOffset, stop); });
            return;
        }
        if (open_) {
            if (!Last().Fault) Guard([&] { Mode::Unfinished(message, start, startOffset, stop); });
            EndHeld();
            return;
        }
        if (!failed_) Guard([&] { Mode::Unfinished(message, start, startOffset, stop); });
    }

    std::size_t HeldFrom() const override {
        const std::size_t mine = count_ > 0 ? held_[0].OutFrom : Mode::NothingHeld;
        const std::size_t mode = Mode::HeldFrom();
        return mine < mode ? mine : mode;
    }
    std::size_t FindingsHeldFrom() const override {
        const std::size_t held = count_ > 0 ? held_[0].FoundFrom : Mode::NothingHeld;
        return blockFound_ < held ? blockFound_ : held;
    }
    void Shifted(std::size_t bytes, std::size_t findings) override {
        for (std::size_t i = 0; i < count_; ++i) {
            held_[i].OutFrom -= bytes;
            held_[i].OutTo -= held_[i].Ended ? bytes : 0;
            held_[i].FoundFrom -= findings;
            held_[i].FoundTo -= held_[i].Ended ? findings : 0;
            held_[i].FaultFound -= held_[i].Fault ? findings : 0;
        }
        if (failed_) pendingFound_ -= findings;
        if (blockFound_ != Mode::NothingHeld) blockFound_ -= findings;
        Mode::Shifted(bytes, findings);
    }
    void Ended() override {
        LineEnded(lines_.EndLine(false));
        if (std::optional<Finding> begin = lines_.Finish()) TellBegin(std::move(*begin));
        Mode::Ended();
    }
    // The rewrite stops: what waits is told, up to the fault.
    void Faulted() override {
        ForgetPass();
        if (lines_.InBlock()) {
            if (std::optional<Finding> begin = lines_.Finish()) TellBegin(std::move(*begin));
        }
        count_ = 0;
        open_ = false;
        free_ = false;
        failed_ = false;
        Mode::Faulted();
    }

private:
    // A pass: whole lines of the text being lexed, from a line's start, with
    // no "vornelik" in them, which every keep comment holds, and no block
    // open. Nothing on them can be kept, so each event goes to the mode
    // as it comes, and the keep comments are not looked for. The pass ends
    // where a line break starts, which the lexer tells in this text: no
    // literal may be open across it, as its last line, after the pass, may
    // keep it. A quoted one goes on past a line break only after a
    // backslash, or \z and space; a long one is looked at as it opens.
    void Pass(const char* at) {
        if (count_ != 0 || failed_ || keeping_ || free_ || lines_.InBlock()) return;
        if (markerAt_ == nullptr || at > markerAt_) PlanPass(at);
        passing_ = at < passTo_;
    }
    void PlanPass(const char* at) {
        const std::string_view text = this->Lexer().Lexed();
        const char* const end = text.data() + text.size();
        const std::string_view rest(at, static_cast<std::size_t>(end - at));
        const std::size_t marker = KeepLines::FindMarkerWord(rest);
        markerAt_ = marker == std::string_view::npos ? end : at + marker;
        // A break at the very end of the text may pair with the next piece's first byte, and waits for it.
        const char* const limit = marker == std::string_view::npos ? (rest.empty() ? at : end - 1) : markerAt_;
        passTo_ = PassEnd(at, limit);
    }
    // The start of the last run of line breaks in [at, limit) that no quoted literal can be open across; at if none.
    static const char* PassEnd(const char* at, const char* limit) {
        for (;;) {
            const char* q = limit;
            while (q > at && !IsLineBreak(q[-1])) --q;
            if (q == at) return at;
            --q;
            while (q > at && IsLineBreak(q[-1])) --q;
            const char* space = q;
            while (space > at && (IsSkippedSpace(space[-1]) || IsLineBreak(space[-1]))) --space;
            if (q > at && q[-1] == '\\')
                limit = q - 1;
            else if (space - at >= 2 && space[-1] == 'z' && space[-2] == '\\')
                limit = space - 2;
            else
                return q;
        }
    }
    // Whether a long string that opens in the pass closes in it too: as the
    // lexer reads it, at the first ']' that its level of '=' and a ']' follow.
    bool ClosesInPass(std::string_view delimiter) const {
        const std::size_t level = delimiter.size() - 2;
        const char* at = delimiter.data() + delimiter.size();
        while (at < passTo_) {
            at = static_cast<const char*>(std::memchr(at, ']', static_cast<std::size_t>(passTo_ - at)));
            if (at == nullptr) return false;
            const char* equals = at + 1;
            while (equals < passTo_ && *equals == '=') ++equals;
            if (equals < passTo_ && *equals == ']' && static_cast<std::size_t>(equals - at - 1) == level) return true;
            at = equals;
        }
        return false;
    }
    void EndPass() {
        passing_ = false;
        lines_.Untold();
    }
    // What was planned is of the text being lexed, which goes.
    void ForgetPass() {
        if (passing_) EndPass();
        markerAt_ = passTo_ = nullptr;
    }

    // Whether the line of a quoted literal that opens at 'at' can keep
    // nothing, so that the literal need not wait for its end: its line break
    // is in the text being lexed, the literal cannot go on past it (no
    // backslash just before it, no \z and blanks alone before it), and no keep comment can
    // stand before it, as each holds the word "vornelik". A literal on such
    // a line is rewritten and told as it comes, as a held one would be, with
    // its faults thrown as the line's end would throw them: it ends before
    // that line break, in the same text. Judged once for the line's rest.
    bool LineKeepsNothing(const char* at) {
        const LuaLexer& lexer = this->Lexer();
        const std::size_t offset = lexer.OffsetOf(at);
        if (offset >= judgedFrom_ && offset < judgedTo_) return lineFree_;
        const std::string_view text = lexer.Lexed();
        const std::string_view rest = text.substr(static_cast<std::size_t>(at - text.data()));
        bool marker = false;
        std::size_t end = 0;
        for (;; ++end) {
            end = BreakOrMarkerFrom(rest, end);
            // A break that ends the text waits for the next, which may pair with it.
            if (end + 1 >= rest.size()) return false;
            if (IsLineBreak(rest[end])) break;
            marker = marker || rest.substr(end, KeepLines::MarkerWord.size()) == KeepLines::MarkerWord;
        }
        const std::string_view line = rest.substr(0, end);
        judgedFrom_ = offset;
        judgedTo_ = offset + end;
        // \z goes on past the break only where blanks alone stand between them.
        std::size_t kept = line.size();
        while (kept > 0 && IsSkippedSpace(line[kept - 1])) --kept;
        const bool skips = kept >= 2 && line[kept - 2] == '\\' && line[kept - 1] == 'z';
        lineFree_ = line.back() != '\\' && !skips && !marker;
        return lineFree_;
    }

    // The first line break or first letter of the marker word from i on,
    // sixteen bytes at a time where the processor compares so many at once.
    static std::size_t BreakOrMarkerFrom(std::string_view text, std::size_t i) {
        const char* const p = text.data();
        const std::size_t n = text.size();
#ifdef __SSE2__
        for (; i + 16 <= n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(LineFeed)),
                                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8(CarriageReturn))),
                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8(KeepLines::MarkerWord.front())));
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
#endif
        while (i < n && !IsLineBreak(p[i]) && p[i] != KeepLines::MarkerWord.front()) ++i;
        return i;
    }

    struct Held {
        std::size_t OutFrom = 0;    // its rewritten bytes in out_, from here
        std::size_t OutTo = 0;      // to here, once it ends
        std::size_t FoundFrom = 0;  // its findings, likewise
        std::size_t FoundTo = 0;
        bool Ended = false;
        std::string AsWritten;  // from the pieces before, and the span of this one
        const char* SpanFrom = nullptr;
        const char* SpanTo = nullptr;
        std::optional<codepage::TextFault> Fault;  // where the mode stopped in it
        std::size_t FaultFound = 0;                 // the findings before that fault
    };

    Held& HoldOne() {
        if (count_ == held_.size()) held_.emplace_back();
        Held& literal = held_[count_++];
        literal.Ended = false;
        literal.Fault.reset();
        literal.SpanFrom = literal.SpanTo = nullptr;
        return literal;
    }
    Held& Last() { return held_[count_ - 1]; }

    // Whether the open literal is held, and so takes these bytes as written
    // too: they are one span of the piece, where a character cut short by
    // the byte after it, which comes again, counts once. A span is copied
    // only if its literal still waits when the piece goes.
    bool Holds(std::string_view text) {
        if (!open_) return false;
        Held& literal = Last();
        if (literal.SpanFrom == nullptr) {
            // A byte the last piece took already, that the lexer held back and sends again.
            const std::size_t from = this->Lexer().OffsetOf(text.data());
            literal.SpanFrom = text.data() + (takenTo_ > from ? std::min(takenTo_ - from, text.size()) : 0);
            literal.SpanTo = literal.SpanFrom;
        }
        if (text.data() + text.size() > literal.SpanTo) literal.SpanTo = text.data() + text.size();
        return true;
    }
    void TakeSpan(Held& literal) {
        if (literal.SpanFrom == nullptr) return;
        literal.AsWritten.append(literal.SpanFrom, static_cast<std::size_t>(literal.SpanTo - literal.SpanFrom));
        literal.SpanFrom = literal.SpanTo = nullptr;
    }
    void PieceRead() override {
        ForgetPass();
        for (std::size_t i = 0; i < count_; ++i) TakeSpan(held_[i]);
        Mode::PieceRead();
    }

    void EndHeld() {
        // A span is of the text being lexed, where its end's offset is known.
        if (Last().SpanFrom != nullptr) takenTo_ = this->Lexer().OffsetOf(Last().SpanTo);
        open_ = false;
        Held& literal = Last();
        literal.Ended = true;
        literal.OutTo = this->out_.View().size();
        literal.FoundTo = this->Found().size();
    }

    // A fault in the open literal, which is held: it waits with the literal.
    void FaultInHeld(const codepage::TextFault& fault) {
        Last().Fault = fault;
        Last().FaultFound = this->Found().size();
        this->DropOpenLiteral();
    }

    // A mode's step, whose fault waits while a literal waits for its line.
    template <class Step>
    void Guard(const Step& step) {
        if (count_ == 0) {
            step();
            return;
        }
        try {
            step();
        } catch (const codepage::TextFault& fault) {
            if (open_) {
                FaultInHeld(fault);
                return;
            }
            failed_ = true;
            pending_ = fault;
            pendingFound_ = this->Found().size();
        }
    }

    void LineEnded(const KeepLines::LineEnd& end) {
        if (end.Unmatched) this->Tell(lines_.TakeUnmatched());
        if (!lines_.InBlock()) blockFound_ = Mode::NothingHeld;
        else if (blockFound_ == Mode::NothingHeld) blockFound_ = this->Found().size();
        const std::size_t ended = count_ > 0 && !held_[count_ - 1].Ended ? count_ - 1 : count_;
        if (ended == 0) return;
        for (std::size_t i = 0; i < ended && !end.Keeps; ++i)
            if (held_[i].Fault) Fail(*held_[i].Fault, held_[i].FaultFound, 0);
        if (failed_) Fail(*pending_, pendingFound_, end.Keeps ? ended : 0);
        if (end.Keeps) Restore(ended);
        // What stays held is the literal open across the line's end.
        if (ended < count_) std::swap(held_[0], held_[count_ - 1]);
        count_ -= ended;
    }

    // The kept literals go out as written, in place of their rewriting, with none of their findings.
    void Restore(std::size_t ended) {
        OutputBuffer& out = this->out_;
        std::string tail;
        std::size_t from = held_[0].OutFrom;
        for (std::size_t i = 0; i < ended; ++i) {
            tail.append(out.View().substr(from, held_[i].OutFrom - from));
            tail.append(held_[i].AsWritten);
            if (held_[i].SpanFrom != nullptr)
                tail.append(held_[i].SpanFrom, static_cast<std::size_t>(held_[i].SpanTo - held_[i].SpanFrom));
            from = held_[i].OutTo;
        }
        tail.append(out.View().substr(from));
        const std::size_t before = out.View().size();
        out.Truncate(held_[0].OutFrom);
        out.Append(tail);
        std::vector<Finding>& found = this->Found();
        std::size_t dropped = 0;
        for (std::size_t i = ended; i-- > 0;) {
            const auto first = found.begin() + static_cast<std::ptrdiff_t>(held_[i].FoundFrom);
            found.erase(first, found.begin() + static_cast<std::ptrdiff_t>(held_[i].FoundTo));
            dropped += held_[i].FoundTo - held_[i].FoundFrom;
        }
        if (ended < count_) {
            Held& open = held_[count_ - 1];
            open.OutFrom = open.OutFrom + out.View().size() - before;
            open.FoundFrom -= dropped;
            if (open.Fault) open.FaultFound -= dropped;
        }
    }

    // The first fault of the line: nothing after it is told, nor anything of the kept literals before it.
    [[noreturn]] void Fail(const codepage::TextFault& fault, std::size_t found, std::size_t kept) {
        std::vector<Finding>& findings = this->Found();
        findings.erase(findings.begin() + static_cast<std::ptrdiff_t>(found), findings.end());
        for (std::size_t i = kept; i-- > 0;)
            findings.erase(findings.begin() + static_cast<std::ptrdiff_t>(held_[i].FoundFrom),
                           findings.begin() + static_cast<std::ptrdiff_t>(held_[i].FoundTo));
        count_ = 0;
        failed_ = false;
        throw codepage::TextFault(fault);
    }

    void TellBegin(Finding begin) {
        std::vector<Finding>& found = this->Found();
        const std::size_t at = blockFound_ < found.size() ? blockFound_ : found.size();
        found.insert(found.begin() + static_cast<std::ptrdiff_t>(at), std::move(begin));
        blockFound_ = Mode::NothingHeld;
    }

    KeepLines lines_;
    bool passing_ = false;  // in a pass (see Pass), to passTo_, planned up to the first marker's markerAt_
    const char* passTo_ = nullptr;
    const char* markerAt_ = nullptr;
    bool keeping_ = false;  // the open literal is in a block
    bool open_ = false;     // the open literal is held
    bool free_ = false;     // the open literal is not held, its line keeping nothing (see LineKeepsNothing)
    std::size_t judgedFrom_ = 0;  // the script's bytes of a line's rest judged last, and whether it keeps nothing
    std::size_t judgedTo_ = 0;
    bool lineFree_ = false;
    std::size_t takenTo_ = 0;  // the script's bytes that spans have taken
    // The literals that wait for their line's end: those that ended on it,
    // and the open one; count_ of held_, whose room is kept.
    std::vector<Held> held_;
    std::size_t count_ = 0;
    // A fault outside the held literals, which stopped the mode.
    bool failed_ = false;
    std::optional<codepage::TextFault> pending_;
    std::size_t pendingFound_ = 0;
    std::size_t blockFound_ = Mode::NothingHeld;  // the findings from the line after an open begin
};

}  // namespace luasource
