/*
 * Builds the analysis of a script: its literals with a state for each, and diagnostics sorted by
 * position. AnalyseScript has the literals read, then an Analyser fills the shared result, first
 * judging the literals and then translating the reader's findings. States runs parallel to the
 * literals and is indexed by the same number. The result keeps offsets rather than the text, so
 * Written must be given the very text that was analysed.
 */
#include "lsp/ScriptAnalysis.h"

#include <algorithm>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "lsp/EncodingRepairs.h"
#include "lsp/LiteralText.h"
#include "luasource/ScriptRewriter.h"

namespace lsp {

namespace {

constexpr std::string_view ReplacementBytes = codepage::ReplacementUtf8;

// The places come out in ascending order, which the binary searches in AnyWithin and IsAt depend
// on. The step of 3 is the length of U+FFFD in UTF-8.
std::vector<std::size_t> ReplacementCharacters(std::string_view text) {
    std::vector<std::size_t> places;
    for (std::size_t at = text.find(ReplacementBytes); at != std::string_view::npos; at = text.find(ReplacementBytes, at + 3))
        places.push_back(at);
    return places;
}

// The end is exclusive: with places 10 and 40, the range from 12 to 40 finds 40 as its first
// candidate and answers false.
bool AnyWithin(const std::vector<std::size_t>& places, std::size_t begin, std::size_t end) {
    const auto first = std::lower_bound(places.begin(), places.end(), begin);
    return first != places.end() && *first < end;
}

bool IsAt(const std::vector<std::size_t>& places, std::size_t offset) {
    return std::binary_search(places.begin(), places.end(), offset);
}

// "U+0420 U+045F are UTF-8 for U+041F": the first character that the repair changes.
std::string WrongEncodingMessage(const Utf8Reading& repaired) {
    std::string read;
    // The repaired text's bytes, each read as windows-1251, give back what the user sees: U+041F
    // is 0xD0 0x9F, which reads as U+0420 U+045F.
    for (std::size_t k = 0; k < repaired.FirstLength; ++k)
        read += codepage::CodeName(codepage::Cp1251ToUnicode(static_cast<unsigned char>(repaired.Text[repaired.First + k]))) + " ";
    return "UTF-8 read as windows-1251: " + read + "are the UTF-8 bytes of " + codepage::CodeName(repaired.FirstCode);
}

const std::string ReplacementMessage =
    "U+FFFD: the editor could not read the file in the encoding it chose; reopen it in its own (windows-1251?)";

struct Analyser {
    std::string_view text;
    const Settings& settings;
    ScriptAnalysis& result;
    // Members are initialised in the order they are declared, so this must stay below text, which
    // it reads.
    std::vector<std::size_t> replacements = ReplacementCharacters(text);

    void Add(std::size_t begin, std::size_t end, Severity level, std::string_view code, std::string message) {
        result.Diagnostics.push_back({begin, end, level, code, std::move(message)});
    }

    void Literals() {
        const auto& literals = result.Script.Literals;
        // The message for an escape is the filter's own, given at the literal's first such character.
        std::vector<const std::string*> escapeMessages(literals.size(), nullptr);
        for (const luasource::Finding& finding : result.Script.Findings) {
            if (finding.Kind != luasource::FindingKind::NeedsEscape) continue;
            const std::size_t literal = result.LiteralAt(finding.Where.Offset);
            // A finding outside the literals gets their count as its index, which would be past
            // the end of this vector. The pointers stay good because the findings are not changed
            // while they are in use.
            if (literal < literals.size()) escapeMessages[literal] = &finding.Message;
        }
        result.States.reserve(literals.size());
        for (std::size_t i = 0; i < literals.size(); ++i) {
            const luasource::Literal& literal = literals[i];
            const std::size_t begin = literal.Begin.Offset, end = literal.End.Offset;
            LiteralState state = LiteralState::Clean;
            // The order of these tests is their precedence. Error comes first, so that a literal
            // with U+FFFD, whose original bytes are lost, is neither repaired nor escaped; its
            // diagnostic is left to Findings.
            if (literal.Faulty || AnyWithin(replacements, begin, end)) {
                state = LiteralState::Error;
            } else if (std::optional<Utf8Reading> repaired = ReadAsUtf8(result.Written(text, i))) {
                state = LiteralState::WrongEncoding;
                Add(begin, end, Severity::Warning, DiagnosticCode::WrongEncoding, WrongEncodingMessage(*repaired));
                // Moves the text away, so the message above, which reads it, has to be made first.
                // The key is the literal's index.
                result.RepairedText.emplace(i, std::move(repaired->Text));
            } else if (literal.NeedsEscape) {
                state = LiteralState::NeedsEscape;
                Add(begin, end, Severity::Warning, DiagnosticCode::NeedsEscape,
                    escapeMessages[i] != nullptr ? *escapeMessages[i] : "the string would be escaped");
            }
            // Reached for each literal whatever its state, which keeps the two lists in step.
            result.States.push_back(state);
        }
    }

    void Findings() {
        using luasource::FindingKind;
        for (const luasource::Finding& finding : result.Script.Findings) {
            const std::size_t begin = finding.Where.Offset, end = begin + finding.Length;
            // U+FFFD is told once, as what it is, wherever it stands.
            const bool replacement = IsAt(replacements, begin);
            switch (finding.Kind) {
            // Already told by Literals, over the whole literal instead of the single finding.
            case FindingKind::NeedsEscape:
            case FindingKind::ByteOrderMark:  // an editor keeps it out of the text; Lua 5.2 on takes it
                break;
            case FindingKind::NonAsciiInCode:
                if (!replacement) Add(begin, end, Severity::Warning, DiagnosticCode::CodeNonAscii, finding.Message);
                break;
            case FindingKind::NoForm:
                if (!replacement) Add(begin, end, Severity::Error, DiagnosticCode::NoForm, finding.Message);
                break;
            case FindingKind::InvalidUtf8:
                // No test for a replacement is needed, since U+FFFD is itself well-formed UTF-8.
                Add(begin, end, Severity::Error, DiagnosticCode::WrongEncoding, finding.Message);
                break;
            case FindingKind::Syntax:
                Add(begin, end, Severity::Error, DiagnosticCode::Syntax, finding.Message);
                break;
            case FindingKind::WrongEncoding:
            case FindingKind::UnknownEscape:
            case FindingKind::UnmatchedKeep:
            case FindingKind::MixedEncoding:
            case FindingKind::DoubleEncoding:
            case FindingKind::ReplacedText:
            case FindingKind::AmbiguousEncoding:
                // Two enums named Severity meet here: the reader's errors stay errors, and its
                // other levels become warnings.
                Add(begin, end, finding.Level == luasource::Severity::Error ? Severity::Error : Severity::Warning,
                    luasource::CodeOf(finding.Kind), finding.Message);
                break;
            }
        }
        // Goes by the text and not by the findings, so one in a comment is told like one in code
        // or in a string.
        for (std::size_t at : replacements)
            Add(at, at + ReplacementBytes.size(), Severity::Error, DiagnosticCode::WrongEncoding, ReplacementMessage);
    }
};

}  // namespace

std::string_view ScriptAnalysis::Written(std::string_view text, std::size_t literal) const {
    const luasource::Literal& l = Script.Literals[literal];
    return text.substr(l.Begin.Offset, l.End.Offset - l.Begin.Offset);
}

std::size_t ScriptAnalysis::LiteralAt(std::size_t offset) const {
    const auto& literals = Script.Literals;
    // Finds the first literal that begins after the offset; only the one before it can contain the
    // offset. This needs literals ordered by where they begin. With literals at 5 to 9 and 12 to
    // 20, offset 12 gives index 1, while offset 9 falls just past the first and gives 2, the
    // count.
    const auto after = std::upper_bound(literals.begin(), literals.end(), offset,
                                        [](std::size_t at, const luasource::Literal& l) { return at < l.Begin.Offset; });
    if (after == literals.begin()) return literals.size();
    const auto literal = std::prev(after);
    return offset < literal->End.Offset ? static_cast<std::size_t>(literal - literals.begin()) : literals.size();
}

ScriptAnalysis AnalyseScript(std::string_view text, const Settings& settings) {
    ScriptAnalysis result;
    result.MadeWith = settings;
    // The text is UTF-8 on the way in and out; only the encoding of the strings' values comes from
    // the settings.
    const luasource::ScriptOptions options{
        .Encodings = {.From = codepage::Encoding::Utf8, .To = codepage::Encoding::Utf8, .Strings = settings.Strings},
        .Mode = luasource::ScriptMode::Encode};
    result.Script = luasource::ReadLiterals(text, options);
    Analyser analyser{text, settings, result};
    analyser.Literals();
    analyser.Findings();
    AddRepairDiagnostics(result, text, result.Diagnostics);
    // Stable, so diagnostics that begin at the same byte stay in the order they were added: those
    // of the literals, then those of the findings, then the repairs.
    std::stable_sort(result.Diagnostics.begin(), result.Diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.Begin < b.Begin; });
    return result;
}

}  // namespace lsp
