// LiteralRecorder: a mode of the rewriter that reads along with another's lexer, past every fault, keeping what it wrote of each literal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "codepage/Utf8Walk.h"
#include "luasource/Finding.h"
#include "luasource/internal/LuaLexer.h"
#include "luasource/internal/ScriptEscaper.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// A mode of the rewriter told the events of a lexer that another sink
// reads with, going on past each fault as the filter does not: a fault in
// code or a comment is told and the reading goes on after its bytes; one in
// a literal is told and the rest of that literal is left to the lexer alone.
// It keeps, of each literal, what it wrote of it and whether it stopped.
template <class Mode>
class LiteralRecorder final : public Mode {
public:
    LiteralRecorder(const ScriptOptions& options, const LuaLexer& lexer) : Mode(options, &lexer) {}

    LexerSink& Events() { return *this; }
    // The findings so far, for the reader to take.
    std::vector<Finding>& Findings() {
        KeepFindings();
        return findings_;
    }
    void ReadAs(codepage::Encoding from, codepage::Encoding to) { Mode::ReadAs(from, to); }

    // Of the literal that ended last.
    bool Stopped() const { return stopped_; }
    // Whether it held an escape that only its value tells of (one too large, one its Lua refuses).
    bool EscapeToJudge() const { return escapeToJudge_; }
    bool Told() const { return told_; }
    std::string_view LiteralWritten() { return Mode::Written(); }

    // The lexer's events, told by the reading straight to this type, as the
    // mode takes the rest of them.
    using Mode::ByteOrderMark;
    using Mode::CommentOpens;
    using Mode::SkippedBreak;

    void Text(Region where, std::string_view text) override {
        if (where == Region::ShortString || where == Region::LongString) {
            if (stopped_) {
                TellEveryNoForm(text);
                return;
            }
            try {
                Mode::Text(where, text);
            } catch (const codepage::TextFault& error) {
                AfterFault(error, text);
            }
            return;
        }
        while (!text.empty() && !Guarded([&] { Mode::Text(where, text); })) {
            const Fault& fault = Mode::LastFault();
            const auto at = static_cast<std::size_t>(fault.At - text.data());
            text.remove_prefix(std::min(text.size(), at + std::max<std::size_t>(fault.Length, 1)));
        }
        Mode::DropWritten();
    }
    // Bytes of the open quoted literal that the mode would write as they
    // stand, telling nothing: printable ASCII, tabs, escapes of bytes.
    void AsWritten(std::string_view bytes) { Mode::WriteAsWritten(bytes); }
    // A quoted literal of nothing else, told whole at its close: the mode is
    // left as Open, those events and Close would leave it, with nothing told
    // and nothing of the literal written but its closing quote.
    void PlainLiteral(std::string_view close) {
        KeepFindings();
        Mode::DropWritten();
        Mode::TakeEscapeToJudge();
        stopped_ = false;
        told_ = false;
        open_ = false;
        escapeToJudge_ = false;
        Mode::EndCodeRun();
        Mode::WriteAsWritten(close);
    }
    // Code the reader knows to be ASCII: the escaping modes write it as it
    // stands and tell nothing of it, and the reader drops what they write of code.
    void AsciiCode(std::string_view text) {
        if constexpr (Escaping()) Mode::PassAsWritten(text);
        else Text(Region::Code, text);
    }
    // A comment's text the reader knows to be whole characters of the
    // script's encoding, where the escaping modes write it in the same: they
    // would write it as it stands and tell nothing of it.
    void SameComment(std::string_view text) {
        if constexpr (Escaping()) {
            if (this->options_.Encodings.From == this->options_.Encodings.To) {
                Mode::PassAsWritten(text);
                return;
            }
        }
        Text(Region::Comment, text);
    }
    void LineBreak(Region where, std::string_view text) override {
        Mode::LineBreak(where, text);
        if (!open_) Mode::DropWritten();
    }
    void Escape(const LuaEscape& escape) override {
        const std::string_view text = escape.Text;
        if (stopped_) {
            TellEveryNoForm(text);
            return;
        }
        try {
            Mode::Escape(escape);
        } catch (const codepage::TextFault& error) {
            AfterFault(error, text);
        }
    }

private:
    using Fault = typename Mode::Fault;
    static constexpr bool Escaping() { return std::is_base_of_v<ScriptEscaper, Mode>; }

    // A piece of the open literal, at whose fault the rewriter is done with
    // it; but an editor marks every character that cannot be written, so the
    // rest of the literal is still searched for those (as each piece after
    // it is, whole).
    void AfterFault(const codepage::TextFault& error, std::string_view text) {
        Tell(error);
        // From the byte after the fault's first: a character inside an invalid
        // escape still has no form, and the fault's own is told already.
        const char* const at = Mode::LastFault().At;
        if (at >= text.data() && at < text.data() + text.size())
            TellEveryNoForm(text.substr(static_cast<std::size_t>(at - text.data()) + 1));
    }

    // Only UTF-8 read into windows-1251 strings can hold a character with no form.
    void TellEveryNoForm(std::string_view text) {
        const codepage::Encodings& encodings = this->options_.Encodings;
        if (!Escaping() || encodings.From != codepage::Encoding::Utf8 || encodings.Strings != codepage::Encoding::Cp1251) return;
        // Invalid UTF-8 is told where the rewriter met it, or not at all.
        codepage::ForEachUtf8(text, codepage::InvalidUtf8::EachByte, [&](codepage::Utf8Step step, std::string_view bytes) {
            if (step.Valid && step.Code >= 0x80 && codepage::Cp1251FromUnicode(step.Code) < 0)
                Push({FindingKind::NoForm, PlaceAt(bytes.data()), step.Length, NoForm(step.Code), true}, bytes);
        });
    }

public:
    // The code before the literal is written and dropped: only literals are kept.
    void Open(Region where, std::string_view delimiter) override {
        KeepFindings();
        Mode::DropWritten();
        stopped_ = false;
        told_ = false;
        open_ = true;
        Mode::TakeEscapeToJudge();
        Mode::Open(where, delimiter);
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
        open_ = false;
        escapeToJudge_ = Mode::TakeEscapeToJudge();
    }

    void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset,
                    const char* stop) override {
        KeepFindings();
        const std::size_t stopOffset = Mode::Lexer().OffsetOf(stop);
        findings_.push_back({.Kind = FindingKind::Syntax, .Where = {start, startOffset}, .Length = stopOffset - startOffset,
                             .Message = std::string(message), .End = PlaceAt(stop)});
        if (!open_) return;
        stopped_ = true;
        open_ = false;
        escapeToJudge_ = Mode::TakeEscapeToJudge();
        Mode::DropOpenLiteral();
    }

private:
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
        Push({fault.Kind, PlaceAt(fault.At), fault.Length, error.Reason}, {fault.At, fault.Length});
    }

    // Asked at every literal and more, and mostly there is nothing: the
    // look is inline, the taking not.
    void KeepFindings() {
        if (!this->Found().empty()) TakeModeFindings();
    }
    void TakeModeFindings() {
        for (Finding& finding : Mode::TakeFindings()) {
            if (finding.Kind == FindingKind::NeedsEscape) told_ = true;
            findings_.push_back(std::move(finding));
        }
    }

    // A mode's finding has its bytes in the text being read, so its end is known now.
    void Report(FindingKind kind, const char* at, std::size_t length, std::string message) override {
        const std::size_t before = this->Found().size();
        Mode::Report(kind, at, length, std::move(message));
        if (this->Found().size() > before) this->Found().back().End = PlaceAt(at + length);
    }

    void Push(Finding finding, std::string_view bytes) {
        finding.End = PlaceAt(bytes.data() + bytes.size());
        findings_.push_back(std::move(finding));
    }

    SourcePlace PlaceAt(const char* p) const { return {Mode::Lexer().PlaceOf(p), Mode::Lexer().OffsetOf(p)}; }

    std::vector<Finding> findings_;
    bool open_ = false;
    bool stopped_ = false;  // at a fault in the open literal
    bool told_ = false;     // that escaping changes the open literal
    bool escapeToJudge_ = false;
};

}  // namespace luasource
