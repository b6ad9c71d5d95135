#include "luasource/EncodingRepair.h"

#include <cstddef>
#include <utility>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "codepage/TextFault.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"
#include "luasource/internal/RepairStream.h"
#include "luasource/internal/TextRuns.h"

namespace luasource {

namespace {

using codepage::Encoding;
using codepage::RunReading;
using codepage::RunShape;

// A message quotes at most this many characters of a run.
constexpr std::size_t QuotedCharacters = 40;

struct JudgedRun {
    TextRun Run;
    RunReading Reading;
    // UTF-8 text, as it stands or misread, whose text has no windows-1251
    // form, which a repair into windows-1251 leaves as it stands: there it
    // tells nothing of how the text around it reads, or what the repair
    // wrote would read again otherwise.
    bool Bound = false;
};

const char* NameOf(Encoding encoding) { return encoding == Encoding::Utf8 ? "UTF-8" : "windows-1251"; }

// Places along one held line, whose number its finder told: columns in
// characters where the script is UTF-8, else in bytes.
class Places {
public:
    Places(std::string_view line, std::size_t offset, std::size_t number, bool utf8)
        : text_(line), base_(offset), line_(number), utf8_(utf8) {}

    // Offsets, from the start of the whole text, must come in order.
    SourcePlace At(std::size_t offset) {
        while (at_ < offset - base_) Step();
        SourcePlace place;
        place.Line = line_;
        place.Column = column_;
        place.Offset = offset;
        return place;
    }

private:
    // A held line starts at a line's start, or at the second byte of the
    // pair (CR LF, LF CR) that ended the line before.
    void Step() {
        const char c = text_[at_];
        if (c == '\n' || c == '\r') {
            const bool pair = at_ + 1 < text_.size() && (text_[at_ + 1] == '\n' || text_[at_ + 1] == '\r') && text_[at_ + 1] != c;
            at_ += pair ? 2 : 1;
            column_ = 1;
            return;
        }
        at_ += utf8_ ? codepage::Utf8Span(text_, at_, text_.size()) : 1;
        ++column_;
    }

    std::string_view text_;
    std::size_t base_;
    std::size_t line_;
    bool utf8_;
    std::size_t at_ = 0;
    std::size_t column_ = 1;
};

std::string Quoted(std::string_view utf8) {
    std::size_t i = 0;
    std::size_t characters = 0;
    while (i < utf8.size() && characters < QuotedCharacters) {
        i += codepage::Utf8Span(utf8, i, utf8.size());
        ++characters;
    }
    // Appended piece by piece: GCC 12 at -O3 warns wrongly about "text" + std::string (its bug 105329).
    std::string quoted(1, '"');
    quoted.append(utf8.substr(0, i));
    if (i < utf8.size()) quoted.append("\u2026");
    quoted.push_back('"');
    return quoted;
}

std::string Times(int count) {
    if (count == 1) return "once";
    return std::to_string(count) + " times";
}

// The meant text in to, when it has a form there.
std::optional<std::string> Written(std::string_view utf8, Encoding to) {
    if (to == Encoding::Utf8) return std::string(utf8);
    try {
        return codepage::Utf8ToCp1251(utf8);
    } catch (const codepage::TextFault&) {
        return std::nullopt;
    }
}

bool HasCp1251Form(std::string_view utf8) {
    // Most text is letters of the Russian alphabet, D0 90..D1 8F.
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 == utf8.size()) break;
        const auto second = static_cast<unsigned char>(utf8[i + 1]);
        if (!((lead == 0xD0 && second >= 0x90 && second <= 0xBF) || (lead == 0xD1 && second >= 0x80 && second <= 0x8F)))
            break;
        i += 2;
    }
    if (i == utf8.size()) return true;
    bool all = true;
    codepage::ForEachUtf8(utf8, codepage::InvalidUtf8::EachByte, [&](codepage::Utf8Step step, std::string_view) {
        all = all && step.Valid && (step.Code < 0x80 || codepage::Cp1251FromUnicode(step.Code) >= 0);
    });
    return all;
}

// A run that reads both ways tells nothing of the script's encoding.
bool Telling(const RunReading& reading) { return reading.Shape != RunShape::Ascii && reading.Shape != RunShape::Ambiguous; }

// What the script's runs tell of it as a whole.
struct ScriptFacts {
    std::size_t Cp1251 = 0;  // telling runs stored in windows-1251
    std::size_t Utf8 = 0;    // and in UTF-8
    // A run misread. A U+FFFD is no such sign: scripts hold it on purpose,
    // and it is told where it stands.
    bool Damaged = false;
    std::size_t Bound = 0;      // of those in UTF-8, with no windows-1251 form
    std::size_t Undecided = 0;  // runs that tell nothing, read with their lines
    // An editor misreads a whole file: runs too short to convince alone
    // (each a lone letter's Р° or СЏ) may convince together.
    codepage::MisreadTally Tally;

    void Add(const std::vector<JudgedRun>& runs) {
        for (const JudgedRun& judged : runs) {
            if (!Telling(judged.Reading)) {
                Undecided += judged.Reading.Shape == RunShape::Ambiguous ? 1 : 0;
                continue;
            }
            ++(judged.Reading.StoredIn == Encoding::Cp1251 ? Cp1251 : Utf8);
            Bound += judged.Bound ? 1 : 0;
            Damaged = Damaged || judged.Reading.Shape == RunShape::Misread;
        }
    }

    // Once every run is in: where the runs together convince, each that
    // told nothing is misread text stored in UTF-8 like the rest.
    void Settle() {
        if (!Tally.Convinces()) return;
        Damaged = true;
        Utf8 += std::exchange(Undecided, 0);
    }

    // The encoding most telling runs are stored in (UTF-8 on a tie); nothing
    // where no run tells.
    std::optional<Encoding> Majority() const {
        if (Cp1251 + Utf8 == 0) return std::nullopt;
        return Cp1251 > Utf8 ? Encoding::Cp1251 : Encoding::Utf8;
    }

    // How a run that reads both ways reads in a script written in to.
    std::optional<Encoding> MajorityWrittenIn(Encoding to) const {
        if (to != Encoding::Cp1251) return Majority();
        ScriptFacts written = *this;
        written.Utf8 -= Bound;
        return written.Majority();
    }

    bool HoldsBoth() const { return Cp1251 > 0 && Utf8 > 0; }

    // Whether an editor is known to have harmed the script: then a run that
    // reads both ways may be harmed too, and is worth a look.
    bool Harmed() const { return Damaged || HoldsBoth(); }
};

// Repairs the runs of one line, judged with the script's facts.
class Repairer {
public:
    Repairer(std::string_view line, std::size_t offset, std::size_t number, const std::vector<JudgedRun>& runs,
             Encoding to, const ScriptFacts& facts)
        : text_(line), offset_(offset), runs_(runs), to_(to), stored_(facts.MajorityWrittenIn(to)),
          mixed_(facts.HoldsBoth()), harmed_(facts.Harmed()),
          places_(line, offset, number, facts.Majority().value_or(Encoding::Utf8) == Encoding::Utf8) {}

    // The line as it is to be written, into out, with write; the findings in any case.
    void Run(bool write, std::string& out, std::vector<Finding>& findings) {
        std::size_t copied = 0;
        for (const JudgedRun& judged : runs_) {
            const std::size_t begin = judged.Run.Begin - offset_;
            const std::string_view bytes = text_.substr(begin, judged.Run.End - judged.Run.Begin);
            const std::optional<std::string> replacement = Repair(judged, bytes, findings);
            if (!write) continue;
            out.append(text_.substr(copied, begin - copied));
            out.append(replacement ? std::string_view(*replacement) : bytes);
            copied = begin + bytes.size();
        }
        if (write) out.append(text_.substr(copied));
    }

private:
    // What the run becomes, when it changes; a finding where that is a repair or a run left alone.
    std::optional<std::string> Repair(const JudgedRun& judged, std::string_view bytes, std::vector<Finding>& findings) {
        const RunReading& reading = judged.Reading;
        switch (reading.Shape) {
            case RunShape::Ascii:
                return std::nullopt;
            case RunShape::Replaced:
                Report(findings, judged, FindingKind::ReplacedText,
                       "text lost to U+FFFD where an editor read windows-1251 as UTF-8: " + Quoted(bytes) +
                           "; the file's previous version holds it",
                       std::nullopt);
                return std::nullopt;
            case RunShape::Ambiguous:
                if (!harmed_) return AsUnharmed(bytes);
                Report(findings, judged, FindingKind::AmbiguousEncoding,
                       "text that reads as UTF-8 both as it stands and undone from windows-1251: " + Quoted(bytes) +
                           "; left as written",
                       std::nullopt);
                return std::nullopt;
            case RunShape::Cp1251:
            case RunShape::Utf8:
            case RunShape::Misread:
                break;
        }
        const bool misread = reading.Shape == RunShape::Misread;
        // Most runs of a script are in the encoding it is written in.
        if (!misread && reading.StoredIn == to_) return std::nullopt;
        const std::string_view meant = codepage::MeantText(reading, bytes);
        const std::optional<std::string> after = Written(meant, to_);
        if (!after) {
            if (misread || (mixed_ && reading.StoredIn != to_))
                Report(findings, judged, misread ? FindingKind::DoubleEncoding : FindingKind::MixedEncoding,
                       Quoted(meant) + " has no " + NameOf(to_) + " form; left as written", std::nullopt);
            return std::nullopt;
        }
        // Text that, written in to, is misread text (or the other encoding)
        // to a repair of the repair was never plainly in one encoding: it
        // reads both ways, and stays as written.
        if (!misread && *after != bytes && !ReadsAgainAsWritten(*after)) {
            if (harmed_)
                Report(findings, judged, FindingKind::AmbiguousEncoding,
                       "text that reads as UTF-8 both as it stands and undone from windows-1251: " + Quoted(bytes) +
                           "; left as written",
                       std::nullopt);
            return std::nullopt;
        }
        // Misread text whose repair, written in to, a repair of the repair
        // would read as other text (Р» in windows-1251 is D0 BB, the UTF-8 л)
        // cannot be put right in to for good: it stays as written, and is said.
        if (misread && *after != bytes && !ReadsAgainAsWritten(*after)) {
            Report(findings, judged, FindingKind::DoubleEncoding,
                   std::string("UTF-8 read as windows-1251 and saved ") + Times(reading.Misreadings) + ": " +
                       Quoted(bytes) + " is " + Quoted(meant) + ", which in " + NameOf(to_) +
                       " reads as other text again; left as written",
                   std::nullopt);
            return std::nullopt;
        }
        if (misread) {
            Report(findings, judged, FindingKind::DoubleEncoding,
                   std::string("UTF-8 read as windows-1251 and saved ") + Times(reading.Misreadings) + ": " +
                       Quoted(bytes) + " is " + Quoted(meant),
                   *after);
        } else if (mixed_ && reading.StoredIn != to_) {
            Report(findings, judged, FindingKind::MixedEncoding,
                   std::string(NameOf(reading.StoredIn)) + " text in a script written in " + NameOf(to_) + ": " +
                       Quoted(meant),
                   *after);
        }
        if (*after == bytes) return std::nullopt;
        return after;
    }

    // A script no editor is known to have harmed is in the encoding most of
    // its runs are in, and so is a run of it that reads both ways. Where no
    // run tells, nothing decides how it reads, whatever to asks: it stays as
    // written, so that what a repair writes reads again as it was written (a
    // windows-1251 capital and sign that are UTF-8 too, made so by a repair).
    std::optional<std::string> AsUnharmed(std::string_view bytes) const {
        if (!stored_) return AsWrittenAgain(bytes);
        if (*stored_ == to_) return std::nullopt;
        const std::optional<std::string> after =
            *stored_ == Encoding::Cp1251 ? Written(codepage::Cp1251ToUtf8(bytes), to_) : Written(bytes, to_);
        if (!after || *after == bytes || !ReadsAgainAsWritten(*after)) return std::nullopt;
        return after;
    }

    // Whether text written in to is read so by a repair of the repair: as
    // it stands; or, in UTF-8, as a run that reads both ways, which a script
    // written in UTF-8 leaves (in windows-1251 such bytes are UTF-8 to its
    // neighbours: В» written C2 BB is the UTF-8 »); not as misread text, nor
    // as the other encoding.
    bool ReadsAgainAsWritten(std::string_view written) const {
        const RunReading again = codepage::ReadRun(written);
        if (again.Shape == RunShape::Ambiguous) return to_ == Encoding::Utf8;
        return (again.Shape == RunShape::Utf8 || again.Shape == RunShape::Cp1251) && again.StoredIn == to_;
    }

    // With no run to tell how the script is stored, a run that reads both
    // ways is taken as it stands, UTF-8, and written in to only where what is
    // written reads again as to alone (a lone я, whose windows-1251 byte is no
    // UTF-8): else a repair of the repair would read it otherwise (В» written
    // C2 BB is the UTF-8 ») and it is left as written.
    std::optional<std::string> AsWrittenAgain(std::string_view bytes) const {
        if (to_ == Encoding::Utf8) return std::nullopt;
        const std::optional<std::string> after = Written(bytes, to_);
        if (!after || *after == bytes) return std::nullopt;
        const RunReading again = codepage::ReadRun(*after);
        if (again.Shape == RunShape::Ambiguous || !ReadsAgainAsWritten(*after)) return std::nullopt;
        return after;
    }

    void Report(std::vector<Finding>& findings, const JudgedRun& judged, FindingKind kind, std::string message,
                const std::optional<std::string>& after) {
        Finding finding;
        finding.Kind = kind;
        finding.Where = places_.At(judged.Run.Begin);
        finding.End = places_.At(judged.Run.End);
        finding.Length = judged.Run.End - judged.Run.Begin;
        finding.Message = std::move(message);
        finding.Level = Severity::Warning;
        if (after) finding.Fix = Replacement{finding.Where, finding.End, *after};
        findings.push_back(std::move(finding));
    }

    std::string_view text_;
    std::size_t offset_;  // of the line's first byte in the whole text
    const std::vector<JudgedRun>& runs_;
    Encoding to_;
    std::optional<Encoding> stored_;
    bool mixed_;
    bool harmed_;
    Places places_;
};

bool SameReading(const RunReading& a, const RunReading& b) {
    return a.StoredIn == b.StoredIn && a.Misreadings == b.Misreadings;
}

// The reading that the telling runs of a line agree on, if they do.
std::optional<RunReading> LineReading(const std::vector<JudgedRun>& runs, std::size_t first, std::size_t last,
                                      std::optional<Encoding> to) {
    std::optional<RunReading> agreed;
    for (std::size_t i = first; i < last; ++i) {
        const RunReading& reading = runs[i].Reading;
        if (runs[i].Bound && to == Encoding::Cp1251) continue;
        if (reading.Shape != RunShape::Cp1251 && reading.Shape != RunShape::Utf8 && reading.Shape != RunShape::Misread)
            continue;
        if (agreed && !SameReading(*agreed, reading)) return std::nullopt;
        agreed = reading;
    }
    return agreed;
}

// A run that reads both ways, read as the line's other runs are.
void ReadAs(JudgedRun& judged, std::string_view bytes, const RunReading& like) {
    RunReading& reading = judged.Reading;
    if (like.StoredIn == Encoding::Cp1251) {
        reading = {RunShape::Cp1251, Encoding::Cp1251, 0, codepage::Cp1251ToUtf8(bytes)};
        return;
    }
    std::optional<std::string> text = codepage::UndoMisreadings(bytes, like.Misreadings);
    if (!text) return;
    reading = {like.Shape, Encoding::Utf8, like.Misreadings, std::move(*text)};
}

// An editor misreads whole lines: a run that reads both ways (« alone, Я«)
// is read as the other runs of its line are, where they agree.
void ReadByLine(std::string_view line, std::size_t offset, std::vector<JudgedRun>& runs, std::optional<Encoding> to) {
    const std::optional<RunReading> agreed = LineReading(runs, 0, runs.size(), to);
    for (std::size_t i = 0; agreed && i < runs.size(); ++i) {
        if (runs[i].Reading.Shape != RunShape::Ambiguous) continue;
        ReadAs(runs[i], line.substr(runs[i].Run.Begin - offset, runs[i].Run.End - runs[i].Run.Begin), *agreed);
    }
}

// A run's bytes in its line, which starts at offset in the whole text.
std::string_view BytesOf(std::string_view line, std::size_t offset, const JudgedRun& judged) {
    return line.substr(judged.Run.Begin - offset, judged.Run.End - judged.Run.Begin);
}

}  // namespace

// A line's bytes and its runs, held until the line ends, then judged.
class RepairStream::Lines : public RunReceiver {
public:
    explicit Lines(RepairScope scope)
        : finder_(scope == RepairScope::LuaScript ? LuaRunFinder(*this) : LineRunFinder(*this)) {}
    ~Lines() override = default;
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    void Feed(std::string_view piece) { finder_->Feed(piece); }
    void Finish() {
        finder_->Finish();
        LineEnd();
    }

protected:
    // A line ended: its bytes, their offset in the whole text, its number,
    // and its runs, each judged on its own bytes.
    virtual void Judged(std::string_view line, std::size_t offset, std::size_t number, std::vector<JudgedRun>& runs) = 0;

private:
    void Bytes(std::string_view bytes) override { line_.append(bytes); }
    void Run(TextRun run, std::size_t line) override {
        const std::string_view bytes = std::string_view(line_).substr(run.Begin - offset_, run.End - run.Begin);
        codepage::RunReading reading = codepage::ReadRun(bytes);
        const bool bound = (reading.Shape == RunShape::Utf8 && !HasCp1251Form(bytes)) ||
                           (reading.Shape == RunShape::Misread && !HasCp1251Form(reading.Text));
        runs_.push_back({run, std::move(reading), bound});
        number_ = line;
    }
    void LineEnd() override {
        Judged(line_, offset_, number_, runs_);
        offset_ += line_.size();
        line_.clear();
        runs_.clear();
    }

    std::unique_ptr<RunFinder> finder_;
    std::string line_;
    std::size_t offset_ = 0;
    std::size_t number_ = 1;
    std::vector<JudgedRun> runs_;
};

// A line with runs, as the survey of a whole text keeps it for the repair.
struct RepairStream::KeptLine {
    std::size_t Offset = 0;
    std::size_t Size = 0;
    std::size_t Number = 0;
    std::vector<JudgedRun> Runs;  // judged on their own bytes
};

class RepairStream::Surveyor : public Lines {
public:
    // to: the script's encoding where it is known; keep: the lines with runs, kept.
    Surveyor(RepairScope scope, std::optional<Encoding> to, bool keep) : Lines(scope), to_(to), keep_(keep) {}
    ScriptFacts Facts;
    std::vector<KeptLine> Kept;

private:
    void Judged(std::string_view line, std::size_t offset, std::size_t number, std::vector<JudgedRun>& runs) override {
        if (runs.empty()) return;
        if (keep_) Kept.push_back({offset, line.size(), number, runs});
        for (const JudgedRun& judged : runs) Facts.Tally.Add(BytesOf(line, offset, judged), judged.Reading);
        ReadByLine(line, offset, runs, to_);
        Facts.Add(runs);
    }

    std::optional<Encoding> to_;
    bool keep_;
};

class RepairStream::Repairing : public Lines {
public:
    Repairing(RepairScope scope, Encoding to, std::optional<ScriptFacts> facts, bool write, RunSink& sink)
        : Lines(scope), to_(to), surveyed_(facts.has_value()), facts_(facts.value_or(ScriptFacts{})), write_(write),
          sink_(sink) {}

    Encoding To() const { return to_; }

    // Bytes with no run in them, as they stand.
    void Pass(std::string_view bytes) {
        if (write_ && !bytes.empty()) sink_.Write(bytes);
    }

    void Judged(std::string_view line, std::size_t offset, std::size_t number, std::vector<JudgedRun>& runs) override {
        if (runs.empty()) return Pass(line);
        if (surveyed_)
            for (JudgedRun& judged : runs) judged.Reading = facts_.Tally.Read(BytesOf(line, offset, judged), judged.Reading);
        ReadByLine(line, offset, runs, to_);
        if (!surveyed_) facts_.Add(runs);
        out_.clear();
        findings_.clear();
        Repairer(line, offset, number, runs, to_, facts_).Run(write_, out_, findings_);
        if (!out_.empty()) sink_.Write(out_);
        for (Finding& finding : findings_) sink_.Found(std::move(finding));
    }

    Encoding to_;
    bool surveyed_;
    ScriptFacts facts_;
    bool write_;
    RunSink& sink_;
    std::string out_;
    std::vector<Finding> findings_;
};

RepairStream::RepairStream(RepairScope scope, std::optional<codepage::Encoding> to, bool write, RunSink& sink)
    : scope_(scope), to_(to), write_(write), sink_(sink) {}

RepairStream::~RepairStream() = default;

void RepairStream::Survey(std::string_view piece) {
    if (repair_) return;  // too late: the repair has begun
    if (!survey_) survey_ = std::make_unique<Surveyor>(scope_, to_, false);
    survey_->Feed(piece);
}

std::vector<RepairStream::KeptLine> RepairStream::EndSurvey() {
    std::vector<KeptLine> kept;
    if (repair_) return kept;
    std::optional<ScriptFacts> facts;
    if (survey_) {
        survey_->Finish();
        survey_->Facts.Settle();
        facts = survey_->Facts;
        kept = std::move(survey_->Kept);
        survey_.reset();
    }
    const Encoding to = to_.value_or(facts ? facts->Majority().value_or(Encoding::Utf8) : Encoding::Utf8);
    repair_ = std::make_unique<Repairing>(scope_, to, facts, write_, sink_);
    return kept;
}

void RepairStream::Whole(std::string_view text) {
    // One lexing: the survey keeps the lines with runs, and the repair takes
    // them from it, the bytes between as they stand.
    survey_ = std::make_unique<Surveyor>(scope_, to_, true);
    survey_->Feed(text);
    std::vector<KeptLine> kept = EndSurvey();
    std::size_t passed = 0;
    for (KeptLine& line : kept) {
        repair_->Pass(text.substr(passed, line.Offset - passed));
        repair_->Judged(text.substr(line.Offset, line.Size), line.Offset, line.Number, line.Runs);
        passed = line.Offset + line.Size;
    }
    repair_->Pass(text.substr(passed));
}

void RepairStream::Feed(std::string_view piece) {
    EndSurvey();
    repair_->Feed(piece);
}

void RepairStream::Finish() {
    EndSurvey();
    repair_->Finish();
}

codepage::Encoding RepairStream::WrittenIn() const { return repair_ ? repair_->To() : to_.value_or(Encoding::Utf8); }

namespace {

// Gathers what a stream makes over a whole text.
class Gathered : public RunSink {
public:
    explicit Gathered(RepairedText& result) : result_(result) {}
    void Write(std::string_view bytes) override { result_.Text.append(bytes); }
    void Found(Finding finding) override { result_.Findings.push_back(std::move(finding)); }

private:
    RepairedText& result_;
};

RepairedText Repair(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to, bool write) {
    RepairedText result;
    if (write) result.Text.reserve(text.size());
    Gathered gathered(result);
    RepairStream stream(scope, to, write, gathered);
    stream.Whole(text);
    result.To = stream.WrittenIn();
    return result;
}

}  // namespace

RepairedText RepairEncoding(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to) {
    return Repair(text, scope, to, true);
}

std::vector<Finding> RepairFindings(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to) {
    return Repair(text, scope, to, false).Findings;
}

}  // namespace luasource
