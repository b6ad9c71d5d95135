// Timings of EncodeForLua against a naive transcription and the memory-copy ceiling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/encoder/Corpus.h"
#include "codepage/Cp1251.h"
#include "encoder/CharTables.h"
#include "encoder/EncodeForLua.h"
#include "filter/Utf8ToCp1251Escapes.h"

namespace {

using codepage::Encoding;
using filter::Utf8ToCp1251Escapes;

constexpr std::size_t CorpusSize = 64 << 20;

const AnsiText& Corpus() {
    static const AnsiText corpus = MakeCorpus(CorpusSize);
    return corpus;
}

// The rule written the obvious way, byte by byte, as the yardstick: search
// each table, and turn the number into text with the standard library.
AnsiText NaiveEncodeForLua(const AnsiText& input) {
    AnsiText output;
    for (char c : input) {
        if (PassThroughSymbols.find(c) != std::string_view::npos) {
            output += c;
        } else if (PassThroughLatin.find(c) != std::string_view::npos) {
            output += c;
        } else {
            const auto* found = std::find(CyrillicLetters.begin(), CyrillicLetters.end(), c);
            const int position = found == CyrillicLetters.end() ? 0 : static_cast<int>(found - CyrillicLetters.begin()) + 1;
            const int number = position != 0 ? position + LetterEscapeOffset : static_cast<unsigned char>(c);
            const std::string digits = std::to_string(number);
            output += EscapeMarker;
            output += std::string(3 - digits.size(), '0') + digits;
        }
    }
    return output;
}

void SetInputBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Corpus().size()));
}

void BM_EncodeForLua(benchmark::State& state) {
    const AnsiText& input = Corpus();
    for (auto _ : state) {
        AnsiText output = EncodeForLua(input);
        benchmark::DoNotOptimize(output.data());
    }
    SetInputBytes(state);
}

// The corpus a megabyte a call, the sizes the window hands over: results that
// size are recycled by malloc from one call to the next instead of coming
// fresh from the system, so this is EncodeForLua's rate as the window sees it.
void BM_EncodeForLuaMegabyteCalls(benchmark::State& state) {
    const AnsiText& input = Corpus();
    constexpr std::size_t Piece = 1 << 20;
    std::vector<AnsiText> pieces;
    for (std::size_t at = 0; at < input.size(); at += Piece) pieces.push_back(input.substr(at, Piece));
    for (auto _ : state) {
        for (const AnsiText& piece : pieces) {
            AnsiText output = EncodeForLua(piece);
            benchmark::DoNotOptimize(output.data());
        }
    }
    SetInputBytes(state);
}

// The same loop into a buffer kept from one run to the next, as the filter
// uses it: no new memory to be handed over by the system.
void BM_AppendEncodedForLua(benchmark::State& state) {
    const AnsiText& input = Corpus();
    AnsiText output;
    output.reserve(4 * input.size());
    for (auto _ : state) {
        output.clear();
        AppendEncodedForLua(output, input);
        benchmark::DoNotOptimize(output.data());
    }
    SetInputBytes(state);
}

void BM_NaiveTranscription(benchmark::State& state) {
    const AnsiText& input = Corpus();
    for (auto _ : state) {
        AnsiText output = NaiveEncodeForLua(input);
        benchmark::DoNotOptimize(output.data());
    }
    SetInputBytes(state);
}

// The ceiling: copying as many bytes as the encoder writes, into memory that
// is already there. Counted per input byte so that the figures compare.
void BM_MemcpyOfOutputSize(benchmark::State& state) {
    const std::size_t outputSize = EncodeForLua(Corpus()).size();
    std::vector<char> source(outputSize, 'x');
    std::vector<char> target(outputSize);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), outputSize);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetInputBytes(state);
}

// A copy into a new string, which like EncodeForLua's result is memory the
// system has to hand over page by page on first touch. At 200 MB that costs
// as much as the encoding itself; GLIBC_TUNABLES=glibc.malloc.hugetlb=1 lets
// malloc ask for huge pages and shows how much of the time it is.
void BM_MemcpyIntoNewString(benchmark::State& state) {
    const std::string source(EncodeForLua(Corpus()).size(), 'x');
    for (auto _ : state) {
        std::string target(source);
        benchmark::DoNotOptimize(target.data());
    }
    SetInputBytes(state);
}

// UTF-8 to windows-1251 alone, into a new string.
void BM_Utf8ToCp1251(benchmark::State& state) {
    const std::string utf8 = codepage::Cp1251ToUtf8(Corpus());
    for (auto _ : state) {
        std::string ansi = codepage::Utf8ToCp1251(utf8);
        benchmark::DoNotOptimize(ansi.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(utf8.size()));
}

// The filter's pass for UTF-8 input: converted and encoded at once, piece by
// piece into one reused buffer, as vornelik-encode does it between reads.
void BM_Utf8ToCp1251Escapes(benchmark::State& state) {
    const std::string utf8 = codepage::Cp1251ToUtf8(Corpus());
    constexpr std::size_t Piece = 64 * 1024;
    for (auto _ : state) {
        Utf8ToCp1251Escapes escapes(Encoding::Utf8);
        for (std::size_t at = 0; at < utf8.size(); at += Piece) {
            const std::string_view output = escapes.Feed(std::string_view(utf8).substr(at, Piece));
            benchmark::DoNotOptimize(output.data());
        }
        escapes.Finish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(utf8.size()));
}

// What vornelik-encode does for each read: the piece is copied in, as read
// copies it from the system, then encoded into one reused buffer.
constexpr std::size_t ReadSize = 64 * 1024;

void BM_EncodePieces(benchmark::State& state, EncodePath path) {
    const AnsiText& input = Corpus();
    std::vector<char> read(ReadSize);
    AnsiText output;
    for (auto _ : state) {
        for (std::size_t at = 0; at < input.size(); at += ReadSize) {
            const std::size_t size = std::min(ReadSize, input.size() - at);
            std::memcpy(read.data(), input.data() + at, size);
            output.clear();
            AppendEncodedForLua(output, std::string_view(read.data(), size), path);
            benchmark::DoNotOptimize(output.data());
        }
    }
    SetInputBytes(state);
}

// The same for the text in UTF-8, as `vornelik-encode --from utf-8 --to
// cp1251` runs it: converted and escaped in one pass.
void BM_Utf8Pieces(benchmark::State& state, codepage::Utf8Path path) {
    const std::string utf8 = codepage::Cp1251ToUtf8(Corpus());
    std::vector<char> read(ReadSize);
    for (auto _ : state) {
        Utf8ToCp1251Escapes escapes(Encoding::Cp1251, path);
        for (std::size_t at = 0; at < utf8.size(); at += ReadSize) {
            const std::size_t size = std::min(ReadSize, utf8.size() - at);
            std::memcpy(read.data(), utf8.data() + at, size);
            benchmark::DoNotOptimize(escapes.Feed(std::string_view(read.data(), size)).data());
        }
        escapes.Finish();
    }
    // Counted by the windows-1251 text it stands for, so that the rows compare.
    SetInputBytes(state);
}

// The ceiling the encoder is measured against: as many bytes as its output
// holds, copied in 256 KiB pieces, as a program that reads a file of that
// size and writes it to /dev/null copies it once.
constexpr std::size_t CopySize = 256 * 1024;

void BM_CopyOfOutputSize(benchmark::State& state) {
    const std::string source(EncodeForLua(Corpus()).size(), 'x');
    std::vector<char> target(CopySize);
    for (auto _ : state) {
        for (std::size_t at = 0; at < source.size(); at += CopySize) {
            std::memcpy(target.data(), source.data() + at, std::min(CopySize, source.size() - at));
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
    }
    SetInputBytes(state);
}

BENCHMARK(BM_CopyOfOutputSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeForLua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeForLuaMegabyteCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendEncodedForLua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveTranscription)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyOfOutputSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyIntoNewString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToCp1251)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToCp1251Escapes)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's input rate so the ratios can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            if (run.error_occurred || found == run.counters.end()) continue;
            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) rates[run.run_name.str()] = found->second.value;
        }
    }
    std::map<std::string, double> rates;
};

void PrintCorpus() {
    const AnsiText& corpus = Corpus();
    const auto letters = std::count_if(corpus.begin(), corpus.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 0xC0; });
    const std::size_t output = EncodeForLua(corpus).size();
    std::printf("corpus: %zu MB windows-1251 (%zu MB as UTF-8, the input of the two Utf8 rows), "
                "%.1f%% letters, output %.2f times the input\n",
                corpus.size() >> 20, codepage::Cp1251ToUtf8(corpus).size() >> 20,
                100.0 * static_cast<double>(letters) / static_cast<double>(corpus.size()),
                static_cast<double>(output) / static_cast<double>(corpus.size()));
    if (NaiveEncodeForLua(corpus.substr(0, 1 << 20)) != EncodeForLua(corpus.substr(0, 1 << 20)))
        std::printf("WARNING: the naive transcription and EncodeForLua disagree\n");
}

void PrintRatio(const std::map<std::string, double>& rates, const char* what, const char* a, const char* b,
                const char* bar) {
    const auto ra = rates.find(a), rb = rates.find(b);
    if (ra == rates.end() || rb == rates.end() || rb->second == 0) return;
    std::printf("%-48s %6.2f  (%s)\n", what, ra->second / rb->second, bar);
}


std::string ProcessorName() {
    std::FILE* info = std::fopen("/proc/cpuinfo", "r");
    if (info == nullptr) return "unknown";
    char line[512];
    std::string name = "unknown";
    while (std::fgets(line, sizeof line, info) != nullptr) {
        const std::string_view text(line);
        if (text.starts_with("model name") && text.find(':') != std::string_view::npos) {
            name = std::string(text.substr(text.find(':') + 2));
            if (!name.empty() && name.back() == '\n') name.pop_back();
            break;
        }
    }
    std::fclose(info);
    return name;
}

std::string PathBenchmark(const char* function, std::string_view path) {
    return std::string(function) + "/" + std::string(path);
}

// The table the vector paths are judged by: each row's time for the corpus
// and its ratio to copying the output, and the two goals.
void PrintPathTable(const std::map<std::string, double>& rates) {
    const auto copy = rates.find("BM_CopyOfOutputSize");
    if (copy == rates.end()) return;
    const double bytes = static_cast<double>(Corpus().size());
    std::printf("\nprocessor: %s\npaths run:", ProcessorName().c_str());
    for (EncodePath path : SupportedEncodePaths()) std::printf(" %s", std::string(EncodePathName(path)).c_str());
    std::printf(" (chosen: %s); UTF-8:", std::string(EncodePathName(ChosenEncodePath())).c_str());
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths())
        std::printf(" %s", std::string(codepage::Utf8PathName(path)).c_str());
    std::printf(" (chosen: %s)\n", std::string(codepage::Utf8PathName(codepage::ChosenUtf8Path())).c_str());
    std::printf("%-64s %9s %11s\n", "", "ms", "vs copying");
    const auto row = [&](const std::string& what, const std::string& name) {
        const auto found = rates.find(name);
        if (found == rates.end()) return 0.0;
        std::printf("%-64s %9.1f %10.2fx\n", what.c_str(), 1e3 * bytes / found->second, copy->second / found->second);
        return found->second;
    };
    row("copying as many bytes as the output holds, 256 KiB pieces", "BM_CopyOfOutputSize");
    double chosen = 0;
    for (EncodePath path : SupportedEncodePaths()) {
        const double rate = row("--from cp1251, 64 KiB reads, " + std::string(EncodePathName(path)) + " path",
                                PathBenchmark("BM_EncodePieces", EncodePathName(path)));
        if (path == ChosenEncodePath()) chosen = rate;
    }
    double chosenUtf8 = 0;
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths()) {
        const double rate = row("--from utf-8 --to cp1251, 64 KiB reads, " + std::string(codepage::Utf8PathName(path)) + " path",
                                PathBenchmark("BM_Utf8Pieces", codepage::Utf8PathName(path)));
        if (path == codepage::ChosenUtf8Path()) chosenUtf8 = rate;
    }
    if (chosen != 0) std::printf("goal: --from cp1251 within 2x of copying: %.2fx\n", copy->second / chosen);
    if (chosen != 0 && chosenUtf8 != 0)
        std::printf("goal: --from utf-8 within 1.5x of --from cp1251: %.2fx\n", chosen / chosenUtf8);
}

}  // namespace

int main(int argc, char** argv) {
    for (EncodePath path : SupportedEncodePaths())
        benchmark::RegisterBenchmark(PathBenchmark("BM_EncodePieces", EncodePathName(path)).c_str(), BM_EncodePieces, path)
            ->Unit(benchmark::kMillisecond);
    for (codepage::Utf8Path path : codepage::SupportedUtf8Paths())
        benchmark::RegisterBenchmark(PathBenchmark("BM_Utf8Pieces", codepage::Utf8PathName(path)).c_str(), BM_Utf8Pieces,
                                     path)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PrintCorpus();
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& rates = reporter.rates;
    for (const auto& [name, rate] : rates) std::printf("%-26s %9.1f MB/s of input\n", name.c_str(), rate / 1e6);
    PrintRatio(rates, "EncodeForLua / naive transcription", "BM_EncodeForLua", "BM_NaiveTranscription",
               "bar: at least 30");
    PrintRatio(rates, "memcpy of output size / EncodeForLua", "BM_MemcpyOfOutputSize", "BM_EncodeForLua",
               "bar: at most 3");
    PrintRatio(rates, "memcpy of output size / AppendEncodedForLua", "BM_MemcpyOfOutputSize",
               "BM_AppendEncodedForLua", "both into memory already there");
    PrintRatio(rates, "copy into new string / EncodeForLua", "BM_MemcpyIntoNewString", "BM_EncodeForLua",
               "both into new memory");
    PrintRatio(rates, "EncodeForLua in 1 MB calls / naive transcription", "BM_EncodeForLuaMegabyteCalls",
               "BM_NaiveTranscription", "bar: at least 30");
    PrintRatio(rates, "memcpy of output size / EncodeForLua in 1 MB calls", "BM_MemcpyOfOutputSize",
               "BM_EncodeForLuaMegabyteCalls", "bar: at most 3");
    PrintRatio(rates, "AppendEncodedForLua / naive transcription", "BM_AppendEncodedForLua", "BM_NaiveTranscription",
               "the loop alone");
    PrintPathTable(rates);
    benchmark::Shutdown();
}
