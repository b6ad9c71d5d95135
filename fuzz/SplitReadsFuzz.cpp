// Fuzz target: the filter's output, and the place of any error, are the same however the input is
// cut into reads, in every mode; in the Lua modes, the literal view of the whole script agrees; a
// stream whose encoding is judged as it comes reads as the mode it was judged to be.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/Filter.h"
#include "filter/GuessingStream.h"
#include "fuzz/FuzzCheck.h"
#include "luasource/ScriptRewriter.h"
#include "tests/luasource/LiteralsSupport.h"

namespace {

using codepage::Encoding;
using filter::Filter;
using filter::FilterOptions;
using filter::GuessingStream;

// One way of streaming a text: a read at a time, then the end. Errors are
// exceptions whose message names the place; notes are what it tells
// without stopping (the Lua mode's warnings and problems).
class Stream {
public:
    virtual ~Stream() = default;
    virtual std::string_view Feed(std::string_view piece) = 0;
    virtual std::string_view Finish() = 0;
    virtual std::string TakeNotes() { return {}; }
    // Where the encoding was judged: how the stream was read, and written.
    virtual std::optional<std::pair<Encoding, Encoding>> ReadAs() const { return std::nullopt; }
};

std::string Notes(std::vector<luasource::Finding> findings) {
    std::string notes;
    for (const luasource::Finding& finding : findings)
        notes += std::to_string(finding.Where.Line) + ":" + std::to_string(finding.Where.Column) + ": " +
                 finding.Message + "\n";
    return notes;
}

// Either converter, read as UTF-8 or windows-1251 by the first character beyond ASCII.
template <typename Converter>
class GuessedStream : public Stream {
public:
    template <typename Options>
    GuessedStream(const Options& options, std::optional<Encoding> to) : converter_(options), guessing_(converter_, to) {}
    std::string_view Feed(std::string_view piece) override { return guessing_.Feed(piece); }
    std::string_view Finish() override { return guessing_.Finish(); }
    std::string TakeNotes() override {
        if constexpr (std::is_same_v<Converter, luasource::ScriptRewriter>) return Notes(converter_.TakeFindings());
        return {};
    }
    std::optional<std::pair<Encoding, Encoding>> ReadAs() const override {
        return std::pair{guessing_.Choice().From, guessing_.Choice().To};
    }

private:
    Converter converter_;
    GuessingStream<Converter> guessing_;
};

class TextStream : public Stream {
public:
    explicit TextStream(const FilterOptions& options) : filter_(options) {}
    std::string_view Feed(std::string_view piece) override { return filter_.Feed(piece); }
    std::string_view Finish() override { return filter_.Finish(); }

private:
    Filter filter_;
};

class ScriptStream : public Stream {
public:
    explicit ScriptStream(const luasource::ScriptOptions& options) : rewriter_(options) {}
    std::string_view Feed(std::string_view piece) override { return rewriter_.Feed(piece); }
    std::string_view Finish() override { return rewriter_.Finish(); }
    std::string TakeNotes() override { return Notes(rewriter_.TakeFindings()); }

private:
    luasource::ScriptRewriter rewriter_;
};

struct Mode {
    std::string Name;
    std::function<std::unique_ptr<Stream>()> Open;
    std::optional<luasource::ScriptOptions> Script;  // the Lua modes, whose literal view must agree
    // For a mode that judges the encoding: the same mode told it.
    std::function<std::unique_ptr<Stream>(Encoding from, Encoding to)> OpenAs;
};

std::string NameOf(Encoding encoding) { return encoding == Encoding::Utf8 ? "UTF-8" : "windows-1251"; }

// Each mode again with the input's encoding judged by its first character
// beyond ASCII, the output's given or following it.
void AddGuessingModes(std::vector<Mode>& modes) {
    const std::optional<Encoding> outputs[] = {std::nullopt, Encoding::Utf8, Encoding::Cp1251};
    for (const std::optional<Encoding> to : outputs)
        for (Encoding strings : {Encoding::Cp1251, Encoding::Utf8}) {
            const std::string name = "judged to " + (to ? NameOf(*to) : "as read") + ", strings " + NameOf(strings);
            const Encoding first = to.value_or(Encoding::Utf8);
            for (bool decode : {false, true}) {
                const auto told = [decode, strings](Encoding from, Encoding out) {
                    return std::make_unique<TextStream>(FilterOptions{
                        .Encodings = {.From = from, .To = out, .Strings = strings}, .Decode = decode});
                };
                const FilterOptions options{
                    .Encodings = {.From = Encoding::Utf8, .To = first, .Strings = strings},
                    .Decode = decode, .Guessing = true};
                modes.push_back({(decode ? "decode, " : "encode, ") + name,
                                 [options, to] { return std::make_unique<GuessedStream<Filter>>(options, to); }, std::nullopt,
                                 told});
            }
            using luasource::ScriptMode;
            const std::pair<ScriptMode, const char*> scriptModes[] = {
                {ScriptMode::Encode, "--lua, "}, {ScriptMode::Decode, "--lua --decode, "}, {ScriptMode::Check, "--lua --check, "}};
            for (const auto& scriptMode : scriptModes) {
                const ScriptMode mode = scriptMode.first;
                const std::string kind = scriptMode.second;
                const auto told = [strings, mode](Encoding from, Encoding out) {
                    return std::make_unique<ScriptStream>(luasource::ScriptOptions{
                        .Encodings = {.From = from, .To = out, .Strings = strings}, .Mode = mode});
                };
                const luasource::ScriptOptions options{
                    .Encodings = {.From = Encoding::Utf8, .To = first, .Strings = strings}, .Mode = mode};
                modes.push_back({kind + name,
                                 [options, to] { return std::make_unique<GuessedStream<luasource::ScriptRewriter>>(options, to); },
                                 std::nullopt, told});
            }
        }
}

// Every mode of the command line: text and Lua scripts, each encoding in
// and out, and what the strings hold. A new mode is one more line here.
std::vector<Mode> AllModes() {
    std::vector<Mode> modes;
    for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
        for (Encoding to : {Encoding::Utf8, Encoding::Cp1251})
            for (Encoding strings : {Encoding::Cp1251, Encoding::Utf8}) {
                const std::string name = NameOf(from) + " to " + NameOf(to) + ", strings " + NameOf(strings);
                for (bool decode : {false, true}) {
                    const FilterOptions options{
                        .Encodings = {.From = from, .To = to, .Strings = strings}, .Decode = decode};
                    modes.push_back({(decode ? "decode, " : "encode, ") + name,
                                     [options] { return std::make_unique<TextStream>(options); }, std::nullopt, nullptr});
                }
                using luasource::ScriptMode;
                const std::pair<ScriptMode, const char*> scriptModes[] = {
                    {ScriptMode::Encode, "--lua, "}, {ScriptMode::Decode, "--lua --decode, "}, {ScriptMode::Check, "--lua --check, "}};
                for (const auto& [mode, kind] : scriptModes) {
                    const luasource::ScriptOptions options{
                        .Encodings = {.From = from, .To = to, .Strings = strings}, .Mode = mode};
                    modes.push_back(
                        {kind + name, [options] { return std::make_unique<ScriptStream>(options); }, options, nullptr});
                }
            }
    AddGuessingModes(modes);
    return modes;
}

// What came out before the end or before an error, and the error.
struct Run {
    std::string Output;
    std::string Notes;
    bool Failed = false;
    std::string Error;
    std::optional<std::pair<Encoding, Encoding>> ReadAs;
};

Run Read(const std::unique_ptr<Stream>& stream, std::string_view text, const std::vector<std::size_t>& pieces) {
    Run run;
    try {
        std::size_t at = 0;
        for (std::size_t size : pieces) {
            run.Output += stream->Feed(text.substr(at, size));
            run.Notes += stream->TakeNotes();
            at += size;
        }
        run.Output += stream->Feed(text.substr(at));
        run.Notes += stream->TakeNotes();
        run.Output += stream->Finish();
    } catch (const std::exception& error) {
        run.Failed = true;
        run.Error = error.what();
    }
    run.Notes += stream->TakeNotes();
    run.ReadAs = stream->ReadAs();
    return run;
}

Run Read(const Mode& mode, std::string_view text, const std::vector<std::size_t>& pieces) {
    return Read(mode.Open(), text, pieces);
}

std::string NameOf(const std::optional<std::pair<Encoding, Encoding>>& readAs) {
    return readAs ? NameOf(readAs->first) + " to " + NameOf(readAs->second) : "as told";
}

std::string Describe(const Run& run) { return run.Failed ? "error: " + run.Error : "output " + fuzz::Shown(run.Output); }

// The literal view that the editor server reads never throws, and where the
// rewriter gets through, its literals put in place give the same output and
// its findings are the check's.
void CheckLiteralView(const luasource::ScriptOptions& options, std::string_view text, const Run& whole,
                      const std::string& context) {
    const luasource::ScriptLiterals view = luasource::ReadLiterals(text, options);
    // Keep comments are honoured where the whole script is read, as the view
    // reads it; a rewriter fed piece by piece cannot know what a line's end holds.
    if (whole.Failed || text.find("vornelik: keep") != std::string_view::npos) return;
    if (options.Mode == luasource::ScriptMode::Check) {
        if (!CheckTellsEveryFault(options)) return;
        std::string told;
        for (const std::string& finding : TellAsTheRewriter(view)) told += finding + "\n";
        fuzz::Require(told == whole.Notes, "the literal view tells what the check tells",
                      context + "\n  check:\n" + whole.Notes + "  view:\n" + told);
        return;
    }
    const std::string assembled = PutInPlace(text, view, options, options.Mode);
    fuzz::Require(assembled == whole.Output, "the literal view's literals put in place give the rewriter's output",
                  context + "\n" + fuzz::Difference(whole.Output, assembled));
}

}  // namespace

// The input: a byte that picks the mode, a byte that says how many reads
// come before the last (up to 15), a byte for the size of each, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const std::vector<Mode> Modes = AllModes();
    const Mode& mode = Modes[data[0] % Modes.size()];
    std::size_t at = 2;
    std::vector<std::size_t> pieces;
    for (std::size_t n = data[1] % 16; n > 0 && at < size; --n) pieces.push_back(data[at++]);
    const std::string_view text(reinterpret_cast<const char*>(data) + at, size - at);
    std::size_t cut = 0;
    for (std::size_t& piece : pieces) {
        piece = std::min(piece, text.size() - cut);
        cut += piece;
    }
    std::vector<std::size_t> single(text.size(), 1);  // a read of one byte at a time

    const Run whole = Read(mode, text, {});
    const Run split = Read(mode, text, pieces);
    const Run bytes = Read(mode, text, single);
    const std::string context = mode.Name + ", text " + fuzz::Shown(text);
    for (const Run* run : {&split, &bytes}) {
        fuzz::Require(run->Failed == whole.Failed && run->Error == whole.Error,
                      "an error is the same, at the same place, however the reads fall",
                      context + "\n  whole: " + Describe(whole) + "\n  cut:   " + Describe(*run));
    }
    for (const Run* run : {&split, &bytes}) {
        fuzz::Require(run->Notes == whole.Notes, "the same warnings at the same places however the reads fall",
                      context + "\n  whole:\n" + whole.Notes + "  cut:\n" + run->Notes);
    }
    if (mode.Script) CheckLiteralView(*mode.Script, text, whole, context);
    if (!whole.Failed) {
        fuzz::Require(split.Output == whole.Output, "the output is the same however the reads fall",
                      context + "\n" + fuzz::Difference(whole.Output, split.Output));
        fuzz::Require(bytes.Output == whole.Output, "the output is the same read a byte at a time",
                      context + "\n" + fuzz::Difference(whole.Output, bytes.Output));
    } else {
        // Streamed output before an error is the start of what the text
        // before the fault gives; reading a byte at a time gives the most of it.
        const auto startOf = [](const std::string& part, const std::string& all) {
            return all.compare(0, part.size(), part) == 0;
        };
        fuzz::Require(startOf(whole.Output, split.Output) && startOf(split.Output, bytes.Output),
                      "what went out before an error is the same text, only more of it for smaller reads",
                      context + "\n  whole " + fuzz::Shown(whole.Output) + "\n  cut   " + fuzz::Shown(split.Output) +
                          "\n  bytes " + fuzz::Shown(bytes.Output));
    }
    if (mode.OpenAs) {
        if (!whole.Failed)
            for (const Run* run : {&split, &bytes})
                fuzz::Require(run->ReadAs == whole.ReadAs, "a stream is judged the same however the reads fall",
                              context + "\n  whole: " + NameOf(whole.ReadAs) + "\n  cut:   " + NameOf(run->ReadAs));
        // Judged, it reads as it would have read told: the same output, notes and error.
        const Run told = Read(mode.OpenAs(whole.ReadAs->first, whole.ReadAs->second), text, {});
        const std::string judged = context + ", judged " + NameOf(whole.ReadAs);
        fuzz::Require(told.Failed == whole.Failed && told.Error == whole.Error && told.Notes == whole.Notes,
                      "a judged stream fails and warns as the mode it was judged to be",
                      judged + "\n  judged: " + Describe(whole) + "\n" + whole.Notes + "  told:   " + Describe(told) +
                          "\n" + told.Notes);
        if (!whole.Failed)
            fuzz::Require(told.Output == whole.Output, "a judged stream gives what the mode it was judged to be gives",
                          judged + "\n" + fuzz::Difference(told.Output, whole.Output));
    }
    return 0;
}
