#include "luasource/ScriptFindings.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "codepage/MisreadUtf8.h"
#include "codepage/Unicode.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/SourcePlaces.h"

namespace luasource {

namespace {

Severity LevelOf(FindingKind kind) {
    switch (kind) {
    case FindingKind::NoForm:
    case FindingKind::InvalidUtf8:
    case FindingKind::Syntax: return Severity::Error;
    default: return Severity::Warning;
    }
}

// Where the script holds U+FFFD. Only a UTF-8 script can: in windows-1251
// the same bytes are three letters.
std::vector<std::size_t> ReplacementCharacters(std::string_view script, codepage::Encoding from) {
    std::vector<std::size_t> places;
    if (from != codepage::Encoding::Utf8) return places;
    constexpr std::string_view bytes = codepage::ReplacementUtf8;
    for (std::size_t at = script.find(bytes); at != std::string_view::npos; at = script.find(bytes, at + bytes.size()))
        places.push_back(at);
    return places;
}

class Judge {
public:
    Judge(std::string_view script, const ScriptLiterals& view, const ScriptOptions& options)
        : script_(script), view_(view), options_(options),
          replacements_(ReplacementCharacters(script, options.Encodings.From)),
          states_(view.Literals.size(), State::Plain) {}

    std::vector<Finding> Take() {
        JudgeLiterals();
        for (const Finding& finding : view_.Findings) Keep(finding);
        SourcePlace where;  // counted on from one U+FFFD to the next
        for (std::size_t at : replacements_) {
            where = Ahead(where, at - where.Offset);
            Add({.Kind = FindingKind::WrongEncoding, .Where = where, .Length = codepage::ReplacementUtf8.size(),
                 .Message = ReplacementCharacterMessage(), .Level = Severity::Error,
                 .End = Ahead(where, codepage::ReplacementUtf8.size())});
        }
        std::stable_sort(found_.begin(), found_.end(),
                         [](const Finding& a, const Finding& b) { return a.Where.Offset < b.Where.Offset; });
        return std::move(found_);
    }

private:
    // What a literal's own findings come to: Plain lets the rewrite's through.
    enum class State { Plain, Silent, Misread };

    void JudgeLiterals() {
        for (std::size_t i = 0; i < view_.Literals.size(); ++i) {
            const Literal& literal = view_.Literals[i];
            if (literal.Faulty || AnyReplacementWithin(literal.Begin.Offset, literal.End.Offset)) {
                states_[i] = State::Silent;
                continue;
            }
            const std::string_view written = Written(literal);
            std::optional<codepage::Utf8Reading> repaired = codepage::ReadAsUtf8(written, options_.Encodings.From);
            if (!repaired) continue;
            states_[i] = State::Misread;
            Add({.Kind = FindingKind::WrongEncoding, .Where = literal.Begin,
                 .Length = literal.End.Offset - literal.Begin.Offset, .Message = MisreadUtf8(*repaired),
                 .Level = Severity::Warning, .End = literal.End, .Fix = RepairOf(literal, repaired->Text)});
        }
    }

    // The literal read as UTF-8, escaped, as the filter would write it; none
    // where that text cannot be escaped whole.
    std::optional<Replacement> RepairOf(const Literal& literal, const std::string& utf8) const {
        ScriptOptions options = options_;
        options.Encodings.From = codepage::Encoding::Utf8;
        options.Mode = ScriptMode::Encode;
        const ScriptLiterals read = ReadLiterals(utf8, options, LiteralsRead::EscapedOnly);
        if (read.Literals.size() != 1 || read.Literals[0].Faulty) return std::nullopt;
        return Replacement{literal.Begin, literal.End, read.Literals[0].Escaped};
    }

    void Keep(Finding finding) {
        const std::size_t at = finding.Where.Offset;
        switch (finding.Kind) {
        case FindingKind::NeedsEscape: {
            const std::size_t i = LiteralAt(at);
            if (i == view_.Literals.size() || states_[i] != State::Plain) return;
            const Literal& literal = view_.Literals[i];
            finding.Length = literal.End.Offset - at;
            finding.End = literal.End;
            finding.Fix = Replacement{literal.Begin, literal.End, literal.Escaped};
            break;
        }
        case FindingKind::NonAsciiInCode:
        case FindingKind::NoForm:
            if (std::binary_search(replacements_.begin(), replacements_.end(), at)) return;
            [[fallthrough]];
        default: finding.End = Ahead(finding.Where, finding.Length); break;
        }
        finding.Level = LevelOf(finding.Kind);
        Add(std::move(finding));
    }

    void Add(Finding finding) { found_.push_back(std::move(finding)); }

    bool AnyReplacementWithin(std::size_t begin, std::size_t end) const {
        const auto first = std::lower_bound(replacements_.begin(), replacements_.end(), begin);
        return first != replacements_.end() && *first < end;
    }

    // The literal whose bytes hold the offset, or the count of literals.
    std::size_t LiteralAt(std::size_t offset) const {
        const auto& literals = view_.Literals;
        const auto after = std::upper_bound(literals.begin(), literals.end(), offset,
                                            [](std::size_t at, const Literal& l) { return at < l.Begin.Offset; });
        if (after == literals.begin()) return literals.size();
        const auto literal = std::prev(after);
        return offset < literal->End.Offset ? static_cast<std::size_t>(literal - literals.begin()) : literals.size();
    }

    std::string_view Written(const Literal& literal) const {
        return script_.substr(literal.Begin.Offset, literal.End.Offset - literal.Begin.Offset);
    }

    SourcePlace Ahead(SourcePlace where, std::size_t length) const {
        return Advance(where, script_.substr(where.Offset, length), options_.Encodings.From == codepage::Encoding::Utf8);
    }

    std::string_view script_;
    const ScriptLiterals& view_;
    const ScriptOptions& options_;
    std::vector<std::size_t> replacements_;  // in the order of the script
    std::vector<State> states_;              // one for each literal
    std::vector<Finding> found_;
};

}  // namespace

std::vector<Finding> FindingsOf(std::string_view script, const ScriptLiterals& view, const ScriptOptions& options) {
    return Judge(script, view, options).Take();
}

std::vector<Finding> CheckScript(std::string_view script, const ScriptOptions& options) {
    return FindingsOf(script, ReadLiterals(script, options, LiteralsRead::EscapedOnly), options);
}

}  // namespace luasource
