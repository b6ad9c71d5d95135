#include "luasource/ScriptFindings.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "codepage/Ascii.h"
#include "codepage/MisreadUtf8.h"
#include "codepage/Misreading.h"
#include "codepage/Unicode.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/internal/ScriptReader.h"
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

bool Earlier(const Finding& a, const Finding& b) { return a.Where.Offset < b.Where.Offset; }

// A line's runs of text that may tell of misread comments, as the repair
// reads them: each in a long comment of its own on one line, after a line
// that is surely misread, so that the repair sees them as a line of a
// harmed script, as the line's neighbours in the script would make it.
// The repair owns what such a run is said to be.
std::vector<Finding> RepairOfLine(const std::vector<const ReadStretch::Run*>& line) {
    constexpr std::string_view Harmed = "--\xD0\xA0\xD1\x9F\xD0\xA1\xD1\x82\xD0\xA0\xD1\x91\n";  // "Привет" misread
    std::string text(Harmed);
    std::vector<std::size_t> begins;
    for (const ReadStretch::Run* run : line) {
        // The closing bracket grown in place: GCC 12 at -O3 sees an overlap
        // that is not there in "]" + std::string(...).
        std::size_t level = 1;
        std::string closing = "]]";
        while (run->Bytes.find(closing) != std::string::npos) {
            ++level;
            closing.insert(1, 1, '=');
        }
        const std::string equals(level, '=');
        text += "--[" + equals + "[";
        begins.push_back(text.size());
        text += run->Bytes;
        text += "]" + equals + "] ";
    }
    std::vector<Finding> findings;
    for (Finding& finding : RepairFindings(text, RepairScope::LuaScript, codepage::Encoding::Utf8)) {
        if (finding.Kind != FindingKind::DoubleEncoding && finding.Kind != FindingKind::AmbiguousEncoding) continue;
        const auto at = std::find(begins.begin(), begins.end(), finding.Where.Offset);
        if (at == begins.end()) continue;
        const ReadStretch::Run& run = *line[static_cast<std::size_t>(at - begins.begin())];
        if (!run.Comment) continue;
        finding.Where = run.Begin;
        finding.End = run.End;
        if (finding.Fix) {
            finding.Fix->Begin = run.Begin;
            finding.Fix->End = run.End;
        }
        findings.push_back(std::move(finding));
    }
    return findings;
}


// Comments an editor read as windows-1251 and saved as UTF-8, which it now
// shows misread, told as the repair tells them: a literal's misreading is
// its own finding already, and U+FFFD is told where it stands. What only a
// harmed script makes a finding (a run that reads both ways) waits until the
// script is known to be harmed, or is dropped at its end.
class MisreadComments {
public:
    // Those of the stretch, in order; each that waits is marked in waits.
    void Judge(const ReadStretch& stretch, std::vector<Finding>& found, std::vector<bool>& waits) {
        maySay_ = stretch.MayHoldMisread;
        for (std::size_t first = 0; first < stretch.Runs.size();) {
            std::size_t last = first + 1;
            while (last < stretch.Runs.size() && stretch.Runs[last].Line == stretch.Runs[first].Line) ++last;
            JudgeLine(stretch, first, last, found, waits);
            first = last;
        }
    }
    // Whether what waits is a finding: the script may hold misread text and is harmed.
    bool Harmed() const { return maySay_ && (misread_ || (utf8_ && cp1251_)); }
    bool MaySay() const { return maySay_; }

private:
    void JudgeLine(const ReadStretch& stretch, std::size_t first, std::size_t last, std::vector<Finding>& found,
                   std::vector<bool>& waits) {
        bool told = false;
        for (std::size_t i = first; i < last; ++i) {
            if (!MayReadOtherwise(stretch.Runs[i].Bytes)) {
                utf8_ = true;  // a run that tells it is UTF-8, and is no finding
                continue;
            }
            const codepage::RunReading reading = codepage::ReadRun(stretch.Runs[i].Bytes);
            const bool telling = reading.Shape != codepage::RunShape::Ascii && reading.Shape != codepage::RunShape::Ambiguous;
            misread_ = misread_ || reading.Shape == codepage::RunShape::Misread || reading.Shape == codepage::RunShape::Replaced;
            if (telling) (reading.StoredIn == codepage::Encoding::Utf8 ? utf8_ : cp1251_) = true;
            told = told || (stretch.Runs[i].Comment && (reading.Shape == codepage::RunShape::Misread ||
                                                        reading.Shape == codepage::RunShape::Ambiguous));
        }
        if (!told) return;
        std::vector<const ReadStretch::Run*> line;
        for (std::size_t i = first; i < last; ++i) line.push_back(&stretch.Runs[i]);
        for (Finding& finding : RepairOfLine(line)) {
            waits.push_back(finding.Kind == FindingKind::AmbiguousEncoding);
            found.push_back(std::move(finding));
        }
    }

    bool maySay_ = false;
    bool misread_ = false;  // a run misread, or one that lost its text to U+FFFD
    bool utf8_ = false;     // runs that tell they are stored in UTF-8, and in windows-1251
    bool cp1251_ = false;
};

// The rules of the list, told each stretch of a reading in turn: each
// literal is judged whole as it is handed on, with the findings in it.
// Judged, a stretch's findings go on in order, unless some wait: then all
// that come after them wait too, so that the list keeps its order.
class Judge : public ReadingSink {
public:
    using Tell = std::function<void(Finding)>;
    Judge(const ScriptOptions& options, Tell tell) : options_(options), tell_(std::move(tell)) {}

    void Stretch(ReadStretch& stretch) override {
        std::vector<Finding>& findings = stretch.Findings;
        auto next = findings.begin();
        for (const ReadLiteral& read : stretch.Literals) {
            const luasource::Literal& literal = read.Literal;
            const auto inside = std::find_if(next, findings.end(), [&](const Finding& f) { return f.Where.Offset >= literal.Begin.Offset; });
            const auto after = std::find_if(inside, findings.end(), [&](const Finding& f) { return f.Where.Offset >= literal.End.Offset; });
            for (; next != inside; ++next) Keep(std::move(*next), nullptr, stretch);
            LiteralJudged(read, inside, after, stretch);
            next = after;
        }
        for (; next != findings.end(); ++next) Keep(std::move(*next), nullptr, stretch);
        for (Finding& replacement : stretch.Replacements)
            if (!InKept(stretch, replacement.Where.Offset)) found_.push_back(std::move(replacement));
        std::stable_sort(found_.begin(), found_.end(), Earlier);
        std::vector<bool> waits(found_.size(), false);
        if (options_.Encodings.From == codepage::Encoding::Utf8) {
            const std::size_t judged = found_.size();
            comments_.Judge(stretch, found_, waits);
            if (found_.size() > judged) {
                // The stable sort of the findings with their marks.
                std::vector<std::pair<Finding, bool>> marked;
                for (std::size_t i = 0; i < found_.size(); ++i) marked.emplace_back(std::move(found_[i]), waits[i]);
                std::stable_sort(marked.begin(), marked.end(),
                                 [](const auto& a, const auto& b) { return a.first.Where.Offset < b.first.Where.Offset; });
                found_.clear();
                waits.clear();
                for (auto& [finding, wait] : marked) {
                    found_.push_back(std::move(finding));
                    waits.push_back(wait);
                }
            }
        }
        for (std::size_t i = 0; i < found_.size(); ++i) waiting_.emplace_back(std::move(found_[i]), waits[i]);
        found_.clear();
        if (stretch.UnmatchedBegin) {
            stretch.UnmatchedBegin->Level = Severity::Warning;
            const std::size_t at = blockFrom_ < waiting_.size() ? blockFrom_ : waiting_.size();
            waiting_.insert(waiting_.begin() + static_cast<std::ptrdiff_t>(at), {std::move(*stretch.UnmatchedBegin), false});
        }
        if (!stretch.InBlock) blockFrom_ = NoBlock;
        else if (blockFrom_ == NoBlock) blockFrom_ = waiting_.size();
        Flush(false);
    }

    // At the end of the script: what still waits for a harm never shown is no finding.
    void Finish() { Flush(true); }

private:
    static constexpr std::size_t NoBlock = static_cast<std::size_t>(-1);

    void Flush(bool ended) {
        const bool harmed = comments_.Harmed();
        std::size_t told = 0;
        for (; told < waiting_.size(); ++told) {
            if (!ended && told >= blockFrom_) break;
            auto& [finding, wait] = waiting_[told];
            if (wait && !harmed && !ended) break;
            if (wait && !harmed) continue;
            tell_(std::move(finding));
        }
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(told));
        if (blockFrom_ != NoBlock) blockFrom_ -= told;
    }

    // A literal and the findings in it.
    void LiteralJudged(const ReadLiteral& read, std::vector<Finding>::iterator first, std::vector<Finding>::iterator last,
                       const ReadStretch& stretch) {
        const luasource::Literal& literal = read.Literal;
        // A kept literal is as its writer wants it, faults and all.
        if (literal.Kept || Misread(read, stretch)) return;
        const bool silent = literal.Faulty || AnyReplacementWithin(stretch, literal.Begin.Offset, literal.End.Offset);
        for (; first != last; ++first) Keep(std::move(*first), silent ? nullptr : &literal, stretch, silent);
    }

    // UTF-8 read as windows-1251 is said once for the whole literal, in
    // place of what escaping it as it stands would say.
    bool Misread(const ReadLiteral& read, const ReadStretch& stretch) {
        const luasource::Literal& literal = read.Literal;
        if (literal.Faulty) return false;
        if (codepage::IsAscii(read.AsWritten) || AnyReplacementWithin(stretch, literal.Begin.Offset, literal.End.Offset)) return false;
        std::optional<codepage::Utf8Reading> repaired = codepage::ReadAsUtf8(read.AsWritten, options_.Encodings.From);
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
    void Keep(Finding finding, const luasource::Literal* literal, const ReadStretch& stretch, bool silent = false) {
        const std::size_t at = finding.Where.Offset;
        switch (finding.Kind) {
        case FindingKind::NeedsEscape:
            // Over the whole literal, delimiters included: an editor pairs it
            // with its literal by range, and its fix replaces all of it. The
            // message still names the first character that escaping changes.
            if (literal == nullptr || silent) return;
            finding.Where = literal->Begin;
            finding.Length = literal->End.Offset - literal->Begin.Offset;
            finding.End = literal->End;
            finding.Fix = Replacement{literal->Begin, literal->End, literal->Escaped};
            break;
        case FindingKind::NonAsciiInCode:
        case FindingKind::NoForm:
            if (ReplacementAt(stretch, at)) return;
            break;
        default: break;
        }
        finding.Level = LevelOf(finding.Kind);
        found_.push_back(std::move(finding));
    }

    static bool InKept(const ReadStretch& stretch, std::size_t offset) {
        return std::any_of(stretch.Literals.begin(), stretch.Literals.end(), [&](const ReadLiteral& read) {
            return read.Literal.Kept && offset >= read.Literal.Begin.Offset && offset < read.Literal.End.Offset;
        });
    }
    static bool ReplacementAt(const ReadStretch& stretch, std::size_t offset) {
        return std::any_of(stretch.Replacements.begin(), stretch.Replacements.end(),
                           [&](const Finding& r) { return r.Where.Offset == offset; });
    }
    static bool AnyReplacementWithin(const ReadStretch& stretch, std::size_t begin, std::size_t end) {
        return std::any_of(stretch.Replacements.begin(), stretch.Replacements.end(),
                           [&](const Finding& r) { return r.Where.Offset >= begin && r.Where.Offset < end; });
    }

    ScriptOptions options_;
    Tell tell_;
    MisreadComments comments_;
    std::vector<Finding> found_;  // the stretch's, as they are judged
    std::vector<std::pair<Finding, bool>> waiting_;  // and whether each waits for the script to be harmed
    std::size_t blockFrom_ = NoBlock;  // the findings after an open keep begin
};

}  // namespace

class ScriptCheck::Reading {
public:
    Reading(const ScriptOptions& options, ScriptCheck::Tell tell)
        : judge_(options, std::move(tell)), reader_(options, false, judge_) {}
    Judge judge_;
    ScriptReader reader_;
};

ScriptCheck::ScriptCheck(const ScriptOptions& options, Tell tell)
    : reading_(std::make_unique<Reading>(options, std::move(tell))) {}
ScriptCheck::~ScriptCheck() = default;
void ScriptCheck::Feed(std::string_view piece) { reading_->reader_.Feed(piece); }
void ScriptCheck::Finish() {
    reading_->reader_.Finish();
    reading_->judge_.Finish();
}
void ScriptCheck::ReadAs(codepage::Encoding from, codepage::Encoding to) { reading_->reader_.ReadAs(from, to); }

std::vector<Finding> CheckScript(std::string_view script, const ScriptOptions& options) {
    std::vector<Finding> list;
    Judge judge(options, [&](Finding finding) { list.push_back(std::move(finding)); });
    ScriptReader(options, false, judge).Read(script);
    judge.Finish();
    return list;
}

namespace {

// The editor's reading: the literals kept, as the list is told.
class Viewed : public ReadingSink {
public:
    Viewed(const ScriptOptions& options, ScriptRead& read)
        : read_(read), judge_(options, [&read](Finding finding) { read.List.push_back(std::move(finding)); }) {}

    void Stretch(ReadStretch& stretch) override {
        for (const ReadLiteral& literal : stretch.Literals) read_.View.Literals.push_back(literal.Literal);
        for (const Finding& finding : stretch.Findings) read_.View.Findings.push_back(finding);
        if (stretch.UnmatchedBegin) {
            const auto at = std::upper_bound(read_.View.Findings.begin(), read_.View.Findings.end(), *stretch.UnmatchedBegin, Earlier);
            read_.View.Findings.insert(at, *stretch.UnmatchedBegin);
        }
        judge_.Stretch(stretch);
    }
    void Finish() { judge_.Finish(); }

private:
    ScriptRead& read_;
    Judge judge_;
};

}  // namespace

ScriptRead ReadScript(std::string_view script, const ScriptOptions& options) {
    ScriptRead read;
    Viewed viewed(options, read);
    ScriptReader(options, true, viewed).Read(script);
    viewed.Finish();
    return read;
}

}  // namespace luasource
