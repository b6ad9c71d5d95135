#include "luasource/ScriptFindings.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "codepage/Ascii.h"
#include "codepage/MisreadUtf8.h"
#include "codepage/Unicode.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/internal/LiteralVisitor.h"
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

bool Earlier(const Finding& a, const Finding& b) { return a.Where.Offset < b.Where.Offset; }

// The rules of the list, fed in the order of the script: the findings
// before each literal, then the literal with its own, then those after the
// last; both readers of a script feed it so, and so agree.
class Judge {
public:
    Judge(std::string_view script, const ScriptOptions& options)
        : script_(script), options_(options), replacements_(ReplacementCharacters(script, options.Encodings.From)) {}

    // Findings outside every literal.
    void Outside(std::vector<Finding>::iterator first, std::vector<Finding>::iterator last) {
        for (; first != last; ++first) Keep(std::move(*first), nullptr);
    }

    // A literal, with the findings read up to its end: those before it are outside it.
    // Those after its end (told before their place, as the keep comments' are) wait for theirs.
    void Literal(const luasource::Literal& literal, std::vector<Finding>& found) {
        found.insert(found.end(), std::make_move_iterator(later_.begin()), std::make_move_iterator(later_.end()));
        later_.clear();
        std::stable_sort(found.begin(), found.end(), Earlier);
        const auto inside = std::find_if(found.begin(), found.end(),
                                         [&](const Finding& f) { return f.Where.Offset >= literal.Begin.Offset; });
        const auto after = std::find_if(inside, found.end(),
                                        [&](const Finding& f) { return f.Where.Offset >= literal.End.Offset; });
        later_.assign(std::make_move_iterator(after), std::make_move_iterator(found.end()));
        found.erase(after, found.end());
        Outside(found.begin(), inside);
        // A kept literal is as its writer wants it, faults and all.
        if (literal.Kept) kept_.emplace_back(literal.Begin.Offset, literal.End.Offset);
        if (literal.Kept || Misread(literal)) {
            found.clear();
            return;
        }
        const bool silent = literal.Faulty || AnyReplacementWithin(literal.Begin.Offset, literal.End.Offset);
        for (auto f = inside; f != found.end(); ++f) Keep(std::move(*f), silent ? nullptr : &literal, silent);
        found.clear();
    }

    std::vector<Finding> Take() {
        Outside(later_.begin(), later_.end());
        SourcePlace where;  // counted on from one U+FFFD to the next
        for (std::size_t at : replacements_) {
            if (InKept(at)) continue;
            where = Ahead(where, at - where.Offset);
            found_.push_back({.Kind = FindingKind::WrongEncoding, .Where = where, .Length = codepage::ReplacementUtf8.size(),
                              .Message = ReplacementCharacterMessage(), .Level = Severity::Error,
                              .End = Ahead(where, codepage::ReplacementUtf8.size())});
        }
        std::stable_sort(found_.begin(), found_.end(), Earlier);
        return std::move(found_);
    }

private:
    // UTF-8 read as windows-1251 is said once for the whole literal, in
    // place of what escaping it as it stands would say.
    bool Misread(const luasource::Literal& literal) {
        if (literal.Faulty) return false;
        const std::string_view written = Written(literal);
        if (codepage::IsAscii(written) || AnyReplacementWithin(literal.Begin.Offset, literal.End.Offset)) return false;
        std::optional<codepage::Utf8Reading> repaired = codepage::ReadAsUtf8(written, options_.Encodings.From);
        if (!repaired) return false;
        found_.push_back({.Kind = FindingKind::WrongEncoding, .Where = literal.Begin,
                          .Length = literal.End.Offset - literal.Begin.Offset, .Message = MisreadUtf8(*repaired),
                          .Level = Severity::Warning, .End = literal.End, .Fix = RepairOf(literal, repaired->Text)});
        return true;
    }

    // The literal read as UTF-8, escaped, as the filter would write it; none
    // where that text cannot be escaped whole.
    std::optional<Replacement> RepairOf(const luasource::Literal& literal, const std::string& utf8) const {
        ScriptOptions options = options_;
        options.Encodings.From = codepage::Encoding::Utf8;
        const ScriptLiterals read = ReadLiterals(utf8, options);
        if (read.Literals.size() != 1 || read.Literals[0].Faulty) return std::nullopt;
        return Replacement{literal.Begin, literal.End, read.Literals[0].Escaped};
    }

    // A finding, in the literal given if any; one in a silent literal is a fault, said alone.
    void Keep(Finding finding, const luasource::Literal* literal, bool silent = false) {
        const std::size_t at = finding.Where.Offset;
        switch (finding.Kind) {
        case FindingKind::NeedsEscape:
            if (literal == nullptr || silent) return;
            finding.Length = literal->End.Offset - at;
            finding.End = literal->End;
            finding.Fix = Replacement{literal->Begin, literal->End, literal->Escaped};
            break;
        case FindingKind::NonAsciiInCode:
        case FindingKind::NoForm:
            if (std::binary_search(replacements_.begin(), replacements_.end(), at)) return;
            [[fallthrough]];
        default: finding.End = Ahead(finding.Where, finding.Length); break;
        }
        finding.Level = LevelOf(finding.Kind);
        found_.push_back(std::move(finding));
    }

    bool InKept(std::size_t offset) const {
        return std::any_of(kept_.begin(), kept_.end(), [&](const auto& span) { return offset >= span.first && offset < span.second; });
    }

    bool AnyReplacementWithin(std::size_t begin, std::size_t end) const {
        const auto first = std::lower_bound(replacements_.begin(), replacements_.end(), begin);
        return first != replacements_.end() && *first < end;
    }

    std::string_view Written(const luasource::Literal& literal) const {
        return script_.substr(literal.Begin.Offset, literal.End.Offset - literal.Begin.Offset);
    }

    SourcePlace Ahead(SourcePlace where, std::size_t length) const {
        return Advance(where, script_.substr(where.Offset, length), options_.Encodings.From == codepage::Encoding::Utf8);
    }

    std::string_view script_;
    const ScriptOptions& options_;
    std::vector<std::size_t> replacements_;  // in the order of the script
    std::vector<Finding> found_;
    std::vector<Finding> later_;  // read before a literal, placed after it
    std::vector<std::pair<std::size_t, std::size_t>> kept_;  // the bytes of each kept literal
};

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

bool Within(const Spans& literals, std::size_t offset) {
    const auto after = std::upper_bound(literals.begin(), literals.end(), offset,
                                        [](std::size_t at, const std::pair<std::size_t, std::size_t>& l) { return at < l.first; });
    return after != literals.begin() && offset < std::prev(after)->second;
}

// Whether the bytes may hold UTF-8 misread as windows-1251: a letter that a
// UTF-8 lead byte is in windows-1251 (Р or С for a Cyrillic letter's, а..п
// for a three-byte character's, р..ф for a four-byte one's) followed by a
// character that a continuation byte 80..BF is there: Ђ..Џ, ђ..џ, Ґ ґ, a sign
// of U+00A0..U+00BF, one of U+2010..U+2122, or U+FFFD, which an editor shows
// for 0x98 (led by EF, as U+F000..U+FFFF are). Cyrillic text seldom puts
// those after a letter (a closing » now and then, which costs only a look
// at the whole script).
bool MayHoldMisreadText(std::string_view text) {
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

// A comment an editor read as windows-1251 and saved as UTF-8, which it now
// shows misread: told as the repair tells it. A literal's misreading is its
// own finding already, and U+FFFD is told where it stands.
void AddMisreadComments(std::string_view script, const ScriptOptions& options, const Spans& literals,
                        std::vector<Finding>& findings) {
    if (options.Encodings.From != codepage::Encoding::Utf8 || !MayHoldMisreadText(script)) return;
    bool added = false;
    for (Finding& finding : RepairFindings(script, RepairScope::LuaScript, codepage::Encoding::Utf8)) {
        if (finding.Kind != FindingKind::DoubleEncoding && finding.Kind != FindingKind::AmbiguousEncoding) continue;
        if (Within(literals, finding.Where.Offset)) continue;
        findings.push_back(std::move(finding));
        added = true;
    }
    if (added) std::stable_sort(findings.begin(), findings.end(), Earlier);
}


}  // namespace

std::vector<Finding> FindingsOf(std::string_view script, const ScriptLiterals& view, const ScriptOptions& options) {
    Judge judge(script, options);
    std::vector<Finding> findings = view.Findings;
    auto next = findings.begin();
    std::vector<Finding> upToEnd;
    for (const Literal& literal : view.Literals) {
        const auto end = std::find_if(next, findings.end(), [&](const Finding& f) { return f.Where.Offset >= literal.End.Offset; });
        upToEnd.assign(std::make_move_iterator(next), std::make_move_iterator(end));
        judge.Literal(literal, upToEnd);
        next = end;
    }
    judge.Outside(next, findings.end());
    std::vector<Finding> list = judge.Take();
    Spans literals;
    for (const Literal& literal : view.Literals) literals.emplace_back(literal.Begin.Offset, literal.End.Offset);
    AddMisreadComments(script, options, literals, list);
    return list;
}

bool MayHoldMoreThanStreamed(std::string_view script, const ScriptOptions& options) {
    // U+FFFD and misread text are beyond ASCII, where most of a script is not.
    const std::string_view beyond = script.substr(codepage::AsciiPrefix(script));
    if (options.Encodings.From == codepage::Encoding::Utf8 && !beyond.empty() &&
        (beyond.find(codepage::ReplacementUtf8) != std::string_view::npos || MayHoldMisreadText(beyond)))
        return true;
    return script.find(KeepCommentWords) != std::string_view::npos;
}

std::vector<Finding> CheckScript(std::string_view script, const ScriptOptions& options) {
    Judge judge(script, options);
    Spans literals;
    std::vector<Finding> after = VisitLiterals(script, options, [&](const Literal& literal, std::vector<Finding>& found) {
        literals.emplace_back(literal.Begin.Offset, literal.End.Offset);
        judge.Literal(literal, found);
    });
    std::stable_sort(after.begin(), after.end(), Earlier);
    judge.Outside(after.begin(), after.end());
    std::vector<Finding> list = judge.Take();
    AddMisreadComments(script, options, literals, list);
    return list;
}

}  // namespace luasource
