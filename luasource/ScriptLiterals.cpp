#include "ScriptLiterals.h"

#include <algorithm>
#include <utility>

#include "Cp1251.h"
#include "LiteralValue.h"
#include "LuaCharacters.h"
#include "Unicode.h"

namespace luasource {

namespace {

// The place after text that starts at a given place.
SourcePlace Advance(SourcePlace place, std::string_view text, bool utf8) {
    for (std::size_t i = 0; i < text.size();) {
        if (IsLineBreak(text[i])) {
            i += LineBreakLength(text.substr(i));
            ++place.Line;
            place.Column = 1;
            continue;
        }
        place.Column += !utf8 || !codepage::IsUtf8Continuation(static_cast<unsigned char>(text[i]));
        ++i;
    }
    place.Offset += text.size();
    return place;
}

// The streaming rewriter over a whole script, told where each literal starts
// and ends, and going on past each fault as the filter does not: a fault in
// code or a comment is told and the reading goes on after its bytes; one in a
// literal is told and the rest of that literal is left to the lexer alone.
// In Check mode it adds each literal with its escaped text; in Decode mode it
// gives the same literals, in order, their decoded text.
class LiteralRecorder : public ScriptRewriter {
public:
    LiteralRecorder(std::string_view script, const ScriptOptions& options, std::vector<Literal>& literals)
        : ScriptRewriter(options), script_(script), options_(options), literals_(literals) {}

    void Run() {
        Rewrite(script_);
        KeepFindings();
    }
    std::vector<ScriptFinding>& Findings() { return findings_; }

private:
    bool Escaping() const { return options_.Mode == ScriptMode::Check; }

    void Text(Region where, std::string_view text) override {
        if (where == Region::ShortString || where == Region::LongString) {
            if (!stopped_) Guarded([&] { ScriptRewriter::Text(where, text); });
            return;
        }
        while (!text.empty() && !Guarded([&] { ScriptRewriter::Text(where, text); })) {
            const Fault& fault = LastFault();
            const auto at = static_cast<std::size_t>(fault.At - text.data());
            text.remove_prefix(std::min(text.size(), at + std::max<std::size_t>(fault.Length, 1)));
        }
    }

    void Escape(std::string_view text) override {
        if (!stopped_) Guarded([&] { ScriptRewriter::Escape(text); });
    }

    // The code before the literal is written and dropped: only literals are kept.
    void Open(Region where, std::string_view delimiter) override {
        KeepFindings();
        DropWritten();
        stopped_ = false;
        told_ = false;
        open_ = true;
        if (Escaping()) {
            Literal& literal = literals_.emplace_back();
            literal.Kind = where == Region::LongString ? LiteralKind::LongBracket : LiteralKind::Quoted;
            literal.Open = delimiter;
            literal.Begin = PlaceAt(delimiter.data());
        }
        ScriptRewriter::Open(where, delimiter);
    }

    // What a stopped literal still sends goes to the rewriter only to be
    // dropped with it, so a second fault there is not one to tell.
    void Close(Region where, std::string_view delimiter) override {
        try {
            ScriptRewriter::Close(where, delimiter);
        } catch (const codepage::ConversionError& error) {
            if (!stopped_) Tell(error);
        }
        KeepFindings();
        EndLiteral(delimiter, delimiter.data() + delimiter.size());
    }

    void Unfinished(std::string_view message, Place start, std::size_t startOffset, const char* stop) override {
        KeepFindings();
        const std::size_t stopOffset = Lexer().OffsetOf(stop);
        findings_.push_back({FindingKind::Syntax, {startOffset, start.Line, start.Column}, stopOffset - startOffset,
                             std::string(message)});
        if (!open_) return;
        stopped_ = true;
        DropOpenLiteral();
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
        (Escaping() ? literal.Escaped : literal.Decoded) = stopped_ ? asWritten : Written();
        literal.Faulty = literal.Faulty || stopped_;
        if (Escaping()) {
            literal.NeedsEscape = told_ && !stopped_;
            ReadValue(literal, asWritten);
        }
    }

    // The value, and the escapes too large for a byte as findings.
    void ReadValue(Literal& literal, std::string_view text) {
        const codepage::Encodings& encodings = options_.Encodings;
        LiteralValueRead value =
            ReadLiteralValue(text, literal.Open.size(), literal.Close.size(), encodings.From, encodings.Strings);
        literal.Value = std::move(value.Bytes);
        for (const TextSpan& escape : value.TooLarge) {
            literal.Faulty = true;
            const SourcePlace where =
                Advance(literal.Begin, text.substr(0, escape.Offset), encodings.From == codepage::Encoding::Utf8);
            findings_.push_back({FindingKind::Syntax, where, escape.Length, "decimal escape too large"});
        }
    }

    template <class Rewrite>
    bool Guarded(const Rewrite& rewrite) {
        try {
            rewrite();
            return true;
        } catch (const codepage::ConversionError& error) {
            Tell(error);
            return false;
        }
    }

    void Tell(const codepage::ConversionError& error) {
        KeepFindings();
        if (open_) stopped_ = true;
        const Fault& fault = LastFault();
        findings_.push_back({fault.Kind, PlaceAt(fault.At), fault.Length, error.Reason});
    }

    void KeepFindings() {
        for (Finding& finding : TakeFindings()) {
            if (finding.Kind == FindingKind::NeedsEscape) told_ = true;
            findings_.push_back({finding.Kind, {finding.Offset, finding.Where.Line, finding.Where.Column},
                                 finding.Length, std::move(finding.Message)});
        }
    }

    SourcePlace PlaceAt(const char* p) const {
        const Place place = Lexer().PlaceOf(p);
        return {Lexer().OffsetOf(p), place.Line, place.Column};
    }

    std::string_view script_;
    ScriptOptions options_;
    std::vector<Literal>& literals_;
    std::vector<ScriptFinding> findings_;
    std::size_t next_ = 0;  // the literal that decoding reaches next
    bool open_ = false;
    bool stopped_ = false;  // at a fault in the open literal
    bool told_ = false;     // that escaping changes the open literal
};

bool SameFinding(const ScriptFinding& a, const ScriptFinding& b) {
    return a.Where.Offset == b.Where.Offset && a.Kind == b.Kind && a.Message == b.Message;
}

}  // namespace

ScriptLiterals ReadLiterals(std::string_view script, const ScriptOptions& options) {
    ScriptLiterals result;
    ScriptOptions check = options;
    check.Mode = ScriptMode::Check;
    LiteralRecorder escaping(script, check, result.Literals);
    escaping.Run();
    ScriptOptions decode = options;
    decode.Mode = ScriptMode::Decode;
    LiteralRecorder decoding(script, decode, result.Literals);
    decoding.Run();

    result.Findings = std::move(escaping.Findings());
    const std::size_t told = result.Findings.size();
    // Decoding meets the same faults, save where it writes a character that
    // escaping would not (into windows-1251).
    for (ScriptFinding& finding : decoding.Findings()) {
        const auto first = result.Findings.begin(), last = first + static_cast<std::ptrdiff_t>(told);
        if (std::none_of(first, last, [&](const ScriptFinding& f) { return SameFinding(f, finding); }))
            result.Findings.push_back(std::move(finding));
    }
    std::stable_sort(result.Findings.begin(), result.Findings.end(),
                     [](const ScriptFinding& a, const ScriptFinding& b) { return a.Where.Offset < b.Where.Offset; });
    return result;
}

}  // namespace luasource
