#include "luasource/ScriptLiterals.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"
#include "luasource/internal/LiteralValue.h"
#include "luasource/internal/KeptLiterals.h"
#include "luasource/internal/LiteralVisitor.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/ScriptChecker.h"
#include "luasource/internal/ScriptDecoder.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/SourceCharacters.h"
#include "luasource/internal/SourcePlaces.h"

namespace luasource {

namespace {

// A mode of the streaming rewriter over a whole script, told where each
// literal starts and ends, and going on past each fault as the filter does
// not: a fault in code or a comment is told and the reading goes on after its
// bytes; one in a literal is told and the rest of that literal is left to the
// lexer alone. Over the checker it adds each literal with its escaped text;
// over the decoder it gives the same literals, in order, their decoded text.
template <class Mode>
class LiteralRecorder : public Mode {
public:
    LiteralRecorder(std::string_view script, const ScriptOptions& options, std::vector<Literal>& literals,
                    const LiteralVisitor* visit = nullptr)
        : Mode(options), script_(script), literals_(literals), visit_(visit) {}

    void Run() {
        Mode::Rewrite(script_);
        KeepFindings();
    }
    std::vector<Finding>& Findings() { return findings_; }

private:
    using Fault = typename Mode::Fault;
    static constexpr bool Escaping() { return std::is_base_of_v<ScriptEscaper, Mode>; }

    void Text(Region where, std::string_view text) override {
        if (where == Region::ShortString || where == Region::LongString) {
            InLiteral(text, [&] { Mode::Text(where, text); });
            return;
        }
        while (!text.empty() && !Guarded([&] { Mode::Text(where, text); })) {
            const Fault& fault = Mode::LastFault();
            const auto at = static_cast<std::size_t>(fault.At - text.data());
            text.remove_prefix(std::min(text.size(), at + std::max<std::size_t>(fault.Length, 1)));
        }
    }

    // Each escape is kept as read for the literal's value, which the lexer
    // has already read it for.
    void Escape(const LuaEscape& escape) override {
        if (Escaping() && open_) {
            HeldEscape& held = escapes_.emplace_back();
            held.Offset = Mode::Lexer().OffsetOf(escape.Text.data()) - literals_.back().Begin.Offset;
            held.Size = escape.Text.size();
            held.Read = escape;
            held.Read.Text = {};
        }
        InLiteral(escape.Text, [&] { Mode::Escape(escape); });
    }

    // A piece of the open literal. After a fault there the rewriter is done
    // with it, but an editor marks every character that cannot be written, so
    // the rest of the literal is still searched for those.
    template <class Rewrite>
    void InLiteral(std::string_view text, const Rewrite& rewrite) {
        if (stopped_) {
            TellEveryNoForm(text);
            return;
        }
        if (Guarded(rewrite)) return;
        // From the byte after the fault's first: a character inside an invalid
        // escape still has no form, and the fault's own is told already.
        const char* const at = Mode::LastFault().At;
        if (at >= text.data() && at < text.data() + text.size()) TellEveryNoForm(text.substr(static_cast<std::size_t>(at - text.data()) + 1));
    }

    // Only UTF-8 read into windows-1251 strings can hold a character with no form.
    void TellEveryNoForm(std::string_view text) {
        const codepage::Encodings& encodings = this->options_.Encodings;
        if (!Escaping() || encodings.From != codepage::Encoding::Utf8 || encodings.Strings != codepage::Encoding::Cp1251) return;
        // Invalid UTF-8 is told where the rewriter met it, or not at all.
        codepage::ForEachUtf8(text, codepage::InvalidUtf8::EachByte, [&](codepage::Utf8Step step, std::string_view bytes) {
            if (step.Valid && step.Code >= 0x80 && codepage::Cp1251FromUnicode(step.Code) < 0)
                findings_.push_back({FindingKind::NoForm, PlaceAt(bytes.data()), step.Length,
                                     NoForm(step.Code), true});
        });
    }

    // The code before the literal is written and dropped: only literals are kept.
    void Open(Region where, std::string_view delimiter) override {
        KeepFindings();
        Mode::DropWritten();
        stopped_ = false;
        told_ = false;
        open_ = true;
        escapes_.clear();
        if (Escaping()) {
            Literal& literal = literals_.emplace_back();
            literal.Kind = where == Region::LongString ? LiteralKind::LongBracket : LiteralKind::Quoted;
            literal.Open = delimiter;
            literal.Begin = PlaceAt(delimiter.data());
        }
        Mode::Open(where, delimiter);
        if (Escaping()) literals_.back().Kept = Mode::Keeping();
    }

    // What a stopped literal still sends goes to the rewriter only to be
    // dropped with it, so a second fault there is not one to tell.
    void Close(Region where, std::string_view delimiter) override {
        try {
            Mode::Close(where, delimiter);
        } catch (const codepage::TextFault& error) {
            if (!stopped_) Tell(error);
        }
        KeepFindings();
        EndLiteral(delimiter, delimiter.data() + delimiter.size());
    }

    void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset,
                    const char* stop) override {
        KeepFindings();
        const std::size_t stopOffset = Mode::Lexer().OffsetOf(stop);
        findings_.push_back({FindingKind::Syntax, {start, startOffset}, stopOffset - startOffset,
                             std::string(message)});
        if (!open_) return;
        stopped_ = true;
        Mode::DropOpenLiteral();
        EndLiteral({}, stop);
    }

    void EndLiteral(std::string_view close, const char* end) {
        open_ = false;
        if (!Escaping() && next_ == literals_.size()) return;  // cannot be: the same lexer reads the same literals
        Literal& literal = Escaping() ? literals_.back() : literals_[next_++];
        if (Escaping()) {
            literal.Close = close;
            literal.End = PlaceAt(end);
        }
        const std::string_view asWritten =
            script_.substr(literal.Begin.Offset, literal.End.Offset - literal.Begin.Offset);
        (Escaping() ? literal.Escaped : literal.Decoded) = stopped_ ? asWritten : Mode::Written();
        literal.Faulty = literal.Faulty || stopped_;
        if (Escaping()) {
            literal.NeedsEscape = told_ && !stopped_;
            ReadValue(literal, asWritten);
        }
        if (Escaping() && visit_ != nullptr) {
            (*visit_)(literal, findings_);
            literals_.pop_back();
        }
    }

    // The value, and the escapes too large for a byte as findings.
    void ReadValue(Literal& literal, std::string_view text) {
        const ScriptOptions& options = this->options_;
        LiteralValueRead value =
            ReadLiteralValue(text, literal.Open.size(), literal.Close.size(), escapes_, options.Encodings.From,
                             options.Encodings.Strings, options.Version);
        literal.Value = std::move(value.Bytes);
        for (const TextSpan& escape : value.TooLarge) {
            literal.Faulty = true;
            Refuse(literal, text, escape, DecimalEscapeTooLarge());
        }
        // The rewriter writes the rest of such a literal and leaves the escape
        // to the host's Lua, as the view's edits must too.
        for (LiteralValueRead::Refusal& refusal : value.Refused)
            Refuse(literal, text, refusal.Escape, std::move(refusal.Reason));
    }

    void Refuse(const Literal& literal, std::string_view text, TextSpan escape, std::string reason) {
        const SourcePlace where =
            Advance(literal.Begin, text.substr(0, escape.Offset), this->options_.Encodings.From == codepage::Encoding::Utf8);
        findings_.push_back({FindingKind::Syntax, where, escape.Length, std::move(reason)});
    }

    template <class Rewrite>
    bool Guarded(const Rewrite& rewrite) {
        try {
            rewrite();
            return true;
        } catch (const codepage::TextFault& error) {
            Tell(error);
            return false;
        }
    }

    void Tell(const codepage::TextFault& error) {
        KeepFindings();
        if (open_) stopped_ = true;
        const Fault& fault = Mode::LastFault();
        findings_.push_back({fault.Kind, PlaceAt(fault.At), fault.Length, error.Reason});
    }

    void KeepFindings() {
        for (Finding& finding : Mode::TakeFindings()) {
            if (finding.Kind == FindingKind::NeedsEscape) told_ = true;
            findings_.push_back(std::move(finding));
        }
    }

    SourcePlace PlaceAt(const char* p) const {
        return {Mode::Lexer().PlaceOf(p), Mode::Lexer().OffsetOf(p)};
    }

    std::string_view script_;
    std::vector<Literal>& literals_;
    const LiteralVisitor* visit_;  // given each literal as it ends, which is then dropped
    std::vector<Finding> findings_;
    std::vector<HeldEscape> escapes_;  // of the open literal
    std::size_t next_ = 0;  // the literal that decoding reaches next
    bool open_ = false;
    bool stopped_ = false;  // at a fault in the open literal
    bool told_ = false;     // that escaping changes the open literal
};

bool SameFinding(const Finding& a, const Finding& b) {
    return a.Where.Offset == b.Where.Offset && a.Kind == b.Kind && a.Message == b.Message;
}

}  // namespace

ScriptLiterals ReadLiterals(std::string_view script, const ScriptOptions& options) {
    ScriptLiterals result;
    LiteralRecorder<KeptLiterals<ScriptChecker>> escaping(script, options, result.Literals);
    escaping.Run();
    LiteralRecorder<KeptLiterals<ScriptDecoder>> decoding(script, options, result.Literals);
    decoding.Run();

    result.Findings = std::move(escaping.Findings());
    const std::size_t told = result.Findings.size();
    // Decoding meets the same faults, save where it writes a character that
    // escaping would not (into windows-1251).
    for (Finding& finding : decoding.Findings()) {
        const auto first = result.Findings.begin(), last = first + static_cast<std::ptrdiff_t>(told);
        if (std::none_of(first, last, [&](const Finding& f) { return SameFinding(f, finding); }))
            result.Findings.push_back(std::move(finding));
    }
    std::stable_sort(result.Findings.begin(), result.Findings.end(),
                     [](const Finding& a, const Finding& b) { return a.Where.Offset < b.Where.Offset; });
    return result;
}

std::vector<Finding> VisitLiterals(std::string_view script, const ScriptOptions& options, const LiteralVisitor& visit) {
    std::vector<Literal> open;
    LiteralRecorder<KeptLiterals<ScriptChecker>> escaping(script, options, open, &visit);
    escaping.Run();
    return std::move(escaping.Findings());
}

}  // namespace luasource
