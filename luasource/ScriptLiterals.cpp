#include "ScriptLiterals.h"

#include <algorithm>
#include <utility>

#include "Cp1251.h"
#include "LiteralValue.h"
#include "LuaCharacters.h"
#include "Unicode.h"

namespace luasource {

namespace {

// A literal as one rewrite saw it: where its text went in the output, and
// whether the rewrite stopped at a fault inside it.
struct Recorded {
    Literal Read;
    std::size_t OutputFrom = 0;
    std::size_t OutputTo = 0;
    bool Stopped = false;
    bool Told = false;  // a finding that escaping changes it
};

// The streaming rewriter over a whole script, told where each literal starts
// and ends, and going on past each fault as the filter does not: a fault in
// code or a comment is told and the reading goes on after its bytes; one in a
// literal is told and the rest of that literal is left to the lexer alone.
class LiteralRecorder : public ScriptRewriter {
public:
    LiteralRecorder(std::string_view script, const ScriptOptions& options) : ScriptRewriter(options), script_(script) {}

    void Run() {
        Rewrite(script_);
        KeepFindings();
    }
    std::vector<Recorded>& Literals() { return literals_; }
    std::vector<ScriptFinding>& Findings() { return findings_; }
    std::string_view Output(const Recorded& literal) const {
        return WrittenSince(literal.OutputFrom).substr(0, literal.OutputTo - literal.OutputFrom);
    }

private:
    void Text(Region where, std::string_view text) override {
        if (where == Region::ShortString || where == Region::LongString) {
            if (!open_.Stopped) Guarded([&] { ScriptRewriter::Text(where, text); });
            return;
        }
        while (!text.empty() && !Guarded([&] { ScriptRewriter::Text(where, text); })) {
            const Fault& fault = LastFault();
            text.remove_prefix(static_cast<std::size_t>(fault.At - text.data()) + fault.Length);
        }
    }

    void Escape(std::string_view text) override {
        if (!open_.Stopped) Guarded([&] { ScriptRewriter::Escape(text); });
    }

    void Open(Region where, std::string_view delimiter) override {
        KeepFindings();
        open_ = {};
        open_.Read.Kind = where == Region::LongString ? LiteralKind::LongBracket : LiteralKind::Quoted;
        open_.Read.Open = delimiter;
        open_.Read.Begin = PlaceAt(delimiter.data());
        open_.OutputFrom = WrittenSize();
        isOpen_ = true;
        ScriptRewriter::Open(where, delimiter);
    }

    // What a stopped literal still sends goes to the rewriter only to be
    // dropped with it, so a second fault there is not one to tell.
    void Close(Region where, std::string_view delimiter) override {
        try {
            ScriptRewriter::Close(where, delimiter);
        } catch (const codepage::ConversionError& error) {
            if (!open_.Stopped) Tell(error);
        }
        KeepFindings();
        open_.Read.Close = delimiter;
        EndLiteral(delimiter.data() + delimiter.size());
    }

    void Unfinished(std::string_view message, Place start, std::size_t startOffset, const char* stop) override {
        KeepFindings();
        const std::size_t stopOffset = Lexer().OffsetOf(stop);
        findings_.push_back({FindingKind::Syntax, {startOffset, start.Line, start.Column}, stopOffset - startOffset,
                             std::string(message)});
        if (!isOpen_) return;
        open_.Stopped = true;
        DropOpenLiteral();
        EndLiteral(stop);
    }

    void EndLiteral(const char* end) {
        open_.Read.End = PlaceAt(end);
        open_.OutputTo = WrittenSize();
        literals_.push_back(std::move(open_));
        open_ = {};
        isOpen_ = false;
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
        if (isOpen_) open_.Stopped = true;
        const Fault& fault = LastFault();
        findings_.push_back({fault.Kind, PlaceAt(fault.At), fault.Length, error.Reason});
    }

    void KeepFindings() {
        for (Finding& finding : TakeFindings()) {
            if (finding.Kind == FindingKind::NeedsEscape) open_.Told = true;
            findings_.push_back({finding.Kind, {finding.Offset, finding.Where.Line, finding.Where.Column},
                                 finding.Length, std::move(finding.Message)});
        }
    }

    SourcePlace PlaceAt(const char* p) const {
        const Place place = Lexer().PlaceOf(p);
        return {Lexer().OffsetOf(p), place.Line, place.Column};
    }

    std::string_view script_;
    std::vector<Recorded> literals_;
    std::vector<ScriptFinding> findings_;
    Recorded open_;
    bool isOpen_ = false;
};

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

// The value, and the escapes too large for a byte as findings.
void ReadValue(Literal& literal, std::string_view text, const ScriptOptions& options,
               std::vector<ScriptFinding>& findings) {
    LiteralValueRead value =
        ReadLiteralValue(text, literal.Open.size(), literal.Close.size(), options.From, options.Strings);
    literal.Value = std::move(value.Bytes);
    for (const TextSpan& escape : value.TooLarge) {
        literal.Faulty = true;
        const SourcePlace where =
            Advance(literal.Begin, text.substr(0, escape.Offset), options.From == codepage::Encoding::Utf8);
        findings.push_back({FindingKind::Syntax, where, escape.Length, "decimal escape too large"});
    }
}

bool SameFinding(const ScriptFinding& a, const ScriptFinding& b) {
    return a.Where.Offset == b.Where.Offset && a.Kind == b.Kind && a.Message == b.Message;
}

}  // namespace

ScriptLiterals ReadLiterals(std::string_view script, const ScriptOptions& options) {
    ScriptOptions check = options;
    check.Mode = ScriptMode::Check;
    ScriptOptions decode = options;
    decode.Mode = ScriptMode::Decode;
    LiteralRecorder escaping(script, check);
    LiteralRecorder decoding(script, decode);
    escaping.Run();
    decoding.Run();

    ScriptLiterals result;
    result.Findings = std::move(escaping.Findings());
    const std::size_t told = result.Findings.size();
    // Decoding meets the same faults, save where it writes a character that
    // escaping would not (into windows-1251).
    for (ScriptFinding& finding : decoding.Findings()) {
        const auto first = result.Findings.begin(), last = first + static_cast<std::ptrdiff_t>(told);
        if (std::none_of(first, last, [&](const ScriptFinding& f) { return SameFinding(f, finding); }))
            result.Findings.push_back(std::move(finding));
    }

    // The lexer reads the same literals whatever the rewrite.
    std::vector<Recorded>& escaped = escaping.Literals();
    const std::vector<Recorded>& decoded = decoding.Literals();
    result.Literals.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size() && i < decoded.size(); ++i) {
        Literal& literal = escaped[i].Read;
        const std::string_view asWritten =
            script.substr(literal.Begin.Offset, literal.End.Offset - literal.Begin.Offset);
        literal.Faulty = escaped[i].Stopped || decoded[i].Stopped;
        literal.NeedsEscape = escaped[i].Told && !escaped[i].Stopped;
        literal.Escaped = escaped[i].Stopped ? asWritten : escaping.Output(escaped[i]);
        literal.Decoded = decoded[i].Stopped ? asWritten : decoding.Output(decoded[i]);
        ReadValue(literal, asWritten, options, result.Findings);
        result.Literals.push_back(std::move(literal));
    }
    std::stable_sort(result.Findings.begin(), result.Findings.end(),
                     [](const ScriptFinding& a, const ScriptFinding& b) { return a.Where.Offset < b.Where.Offset; });
    return result;
}

}  // namespace luasource
