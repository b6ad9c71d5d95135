// Fuzz target: the filter's output, and the place of any error, are the same however the input is
// cut into reads, in every mode.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Filter.h"
#include "FuzzCheck.h"

namespace {

// One way of streaming a text: a read at a time, then the end. Errors are
// exceptions whose message names the place.
class Stream {
public:
    virtual ~Stream() = default;
    virtual std::string_view Feed(std::string_view piece) = 0;
    virtual std::string_view Finish() = 0;
};

template <class Pipeline, class Options>
class StreamOf : public Stream {
public:
    explicit StreamOf(const Options& options) : pipeline_(options) {}
    std::string_view Feed(std::string_view piece) override { return pipeline_.Feed(piece); }
    std::string_view Finish() override { return pipeline_.Finish(); }

private:
    Pipeline pipeline_;
};

template <class Pipeline, class Options>
std::function<std::unique_ptr<Stream>()> Make(Options options) {
    return [options] { return std::make_unique<StreamOf<Pipeline, Options>>(options); };
}

struct Mode {
    const char* Name;
    std::function<std::unique_ptr<Stream>()> Open;
};

// The command line's modes. A new mode is one more line here.
const Mode Modes[] = {
    {"encode, UTF-8", Make<Filter>(FilterOptions{Encoding::Utf8, Encoding::Utf8, false})},
    {"encode, UTF-8 to windows-1251", Make<Filter>(FilterOptions{Encoding::Utf8, Encoding::Cp1251, false})},
    {"encode, windows-1251", Make<Filter>(FilterOptions{Encoding::Cp1251, Encoding::Cp1251, false})},
    {"encode, windows-1251 to UTF-8", Make<Filter>(FilterOptions{Encoding::Cp1251, Encoding::Utf8, false})},
    {"decode, UTF-8", Make<Filter>(FilterOptions{Encoding::Utf8, Encoding::Utf8, true})},
    {"decode, UTF-8 to windows-1251", Make<Filter>(FilterOptions{Encoding::Utf8, Encoding::Cp1251, true})},
    {"decode, windows-1251", Make<Filter>(FilterOptions{Encoding::Cp1251, Encoding::Cp1251, true})},
    {"decode, windows-1251 to UTF-8", Make<Filter>(FilterOptions{Encoding::Cp1251, Encoding::Utf8, true})},
};

// What came out before the end or before an error, and the error.
struct Run {
    std::string Output;
    bool Failed = false;
    std::string Error;
};

Run Read(const Mode& mode, std::string_view text, const std::vector<std::size_t>& pieces) {
    Run run;
    const std::unique_ptr<Stream> stream = mode.Open();
    try {
        std::size_t at = 0;
        for (std::size_t size : pieces) {
            run.Output += stream->Feed(text.substr(at, size));
            at += size;
        }
        run.Output += stream->Feed(text.substr(at));
        run.Output += stream->Finish();
    } catch (const std::exception& error) {
        run.Failed = true;
        run.Error = error.what();
    }
    return run;
}

std::string Describe(const Run& run) { return run.Failed ? "error: " + run.Error : "output " + fuzz::Shown(run.Output); }

}  // namespace

// The input: a byte that picks the mode, a byte that says how many reads
// come before the last (up to 15), a byte for the size of each, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Mode& mode = Modes[data[0] % std::size(Modes)];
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
    const std::string context = std::string(mode.Name) + ", text " + fuzz::Shown(text);
    for (const Run* run : {&split, &bytes}) {
        fuzz::Require(run->Failed == whole.Failed && run->Error == whole.Error,
                      "an error is the same, at the same place, however the reads fall",
                      context + "\n  whole: " + Describe(whole) + "\n  cut:   " + Describe(*run));
    }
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
    return 0;
}
