#include "luasource/EncodingRepair.h"

#include <cstddef>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "codepage/TextFault.h"
#include "codepage/Unicode.h"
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
};

const char* NameOf(Encoding encoding) { return encoding == Encoding::Utf8 ? "UTF-8" : "windows-1251"; }

// Lines as Lua counts them (LF, CR, CR LF and LF CR each end one); columns
// in characters where the script is UTF-8, else in bytes.
class Places {
public:
    Places(std::string_view text, bool utf8) : text_(text), utf8_(utf8) {}

    // Offsets must come in order.
    SourcePlace At(std::size_t offset) {
        while (at_ < offset) Step();
        SourcePlace place;
        place.Line = line_;
        place.Column = column_;
        place.Offset = offset;
        return place;
    }

private:
    void Step() {
        const char c = text_[at_];
        if (c == '\n' || c == '\r') {
            const bool pair = at_ + 1 < text_.size() && (text_[at_ + 1] == '\n' || text_[at_ + 1] == '\r') && text_[at_ + 1] != c;
            at_ += pair ? 2 : 1;
            ++line_;
            column_ = 1;
            return;
        }
        at_ += utf8_ ? codepage::Utf8Span(text_, at_, text_.size()) : 1;
        ++column_;
    }

    std::string_view text_;
    bool utf8_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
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

// A run that reads both ways tells nothing of the script's encoding.
bool Telling(const RunReading& reading) { return reading.Shape != RunShape::Ascii && reading.Shape != RunShape::Ambiguous; }

Encoding Majority(const std::vector<JudgedRun>& runs) {
    std::size_t cp1251 = 0, utf8 = 0;
    for (const JudgedRun& judged : runs) {
        if (!Telling(judged.Reading)) continue;
        ++(judged.Reading.StoredIn == Encoding::Cp1251 ? cp1251 : utf8);
    }
    return cp1251 > utf8 ? Encoding::Cp1251 : Encoding::Utf8;
}

bool HoldsBoth(const std::vector<JudgedRun>& runs) {
    bool utf8 = false;
    bool cp1251 = false;
    for (const JudgedRun& judged : runs) {
        if (Telling(judged.Reading)) (judged.Reading.StoredIn == Encoding::Utf8 ? utf8 : cp1251) = true;
    }
    return utf8 && cp1251;
}

// Whether an editor is known to have harmed the script: then a run that
// reads both ways may be harmed too, and is worth a look. A U+FFFD is not
// such a sign: scripts hold it on purpose, and it is told where it stands.
bool Harmed(const std::vector<JudgedRun>& runs) {
    for (const JudgedRun& judged : runs) {
        if (judged.Reading.Shape == RunShape::Misread) return true;
    }
    return HoldsBoth(runs);
}

class Repairer {
public:
    Repairer(std::string_view text, std::vector<JudgedRun> runs, Encoding to, Encoding stored)
        : text_(text), runs_(std::move(runs)), to_(to), stored_(stored), mixed_(HoldsBoth(runs_)),
          harmed_(Harmed(runs_)), places_(text, stored == Encoding::Utf8) {}

    // Without write, the findings alone.
    RepairedText Run(bool write) {
        RepairedText result;
        result.To = to_;
        if (write) result.Text.reserve(text_.size());
        std::size_t copied = 0;
        for (const JudgedRun& judged : runs_) {
            const std::string_view bytes = text_.substr(judged.Run.Begin, judged.Run.End - judged.Run.Begin);
            const std::optional<std::string> replacement = Repair(judged, bytes, result.Findings);
            if (!write) continue;
            result.Text.append(text_.substr(copied, judged.Run.Begin - copied));
            result.Text.append(replacement ? std::string_view(*replacement) : bytes);
            copied = judged.Run.End;
        }
        if (write) result.Text.append(text_.substr(copied));
        return result;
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
    // its runs are in, and so is a run of it that reads both ways.
    std::optional<std::string> AsUnharmed(std::string_view bytes) const {
        if (stored_ == to_) return std::nullopt;
        const std::optional<std::string> after =
            stored_ == Encoding::Cp1251 ? Written(codepage::Cp1251ToUtf8(bytes), to_) : Written(bytes, to_);
        if (!after || *after == bytes) return std::nullopt;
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
    std::vector<JudgedRun> runs_;
    Encoding to_;
    Encoding stored_;
    bool mixed_;
    bool harmed_;
    Places places_;
};

bool SameReading(const RunReading& a, const RunReading& b) {
    return a.StoredIn == b.StoredIn && a.Misreadings == b.Misreadings;
}

// The reading that the telling runs of a line agree on, if they do.
std::optional<RunReading> LineReading(const std::vector<JudgedRun>& runs, std::size_t first, std::size_t last) {
    std::optional<RunReading> agreed;
    for (std::size_t i = first; i < last; ++i) {
        const RunReading& reading = runs[i].Reading;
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
void ReadByLine(std::string_view text, std::vector<JudgedRun>& runs) {
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t last = first + 1;
        while (last < runs.size()) {
            const std::string_view between =
                text.substr(runs[last - 1].Run.End, runs[last].Run.Begin - runs[last - 1].Run.End);
            if (between.find_first_of("\r\n") != std::string_view::npos) break;
            ++last;
        }
        const std::optional<RunReading> line = LineReading(runs, first, last);
        for (std::size_t i = first; line && i < last; ++i) {
            if (runs[i].Reading.Shape != RunShape::Ambiguous) continue;
            ReadAs(runs[i], text.substr(runs[i].Run.Begin, runs[i].Run.End - runs[i].Run.Begin), *line);
        }
        first = last;
    }
}

// An editor misreads a whole file: runs too short to convince alone (each a
// lone letter's Р° or СЏ) may convince together.
void ReadAsOneMisreading(std::string_view text, std::vector<JudgedRun>& runs) {
    const auto bytes = [&](const JudgedRun& judged) { return text.substr(judged.Run.Begin, judged.Run.End - judged.Run.Begin); };
    codepage::MisreadTally tally;
    for (const JudgedRun& judged : runs) tally.Add(bytes(judged), judged.Reading);
    for (JudgedRun& judged : runs) judged.Reading = tally.Read(bytes(judged), judged.Reading);
}

}  // namespace

namespace {

RepairedText Repair(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to, bool write) {
    std::vector<JudgedRun> runs;
    for (const TextRun& run : scope == RepairScope::LuaScript ? LuaTextRuns(text) : LineTextRuns(text))
        runs.push_back({run, codepage::ReadRun(text.substr(run.Begin, run.End - run.Begin))});
    ReadAsOneMisreading(text, runs);
    ReadByLine(text, runs);
    const Encoding stored = Majority(runs);
    return Repairer(text, std::move(runs), to.value_or(stored), stored).Run(write);
}

}  // namespace

RepairedText RepairEncoding(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to) {
    return Repair(text, scope, to, true);
}

std::vector<Finding> RepairFindings(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to) {
    return Repair(text, scope, to, false).Findings;
}

}  // namespace luasource
