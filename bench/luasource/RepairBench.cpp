// The repair's check against the escaping check on the same clean 1 MB script, in one run, and the
// ratio of the two: a clean script must cost the repair little more than the check it stands beside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "bench/luasource/LuaScript.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/ScriptRun.h"

namespace {

using codepage::Encoding;

const std::string& Script() {
    static const std::string script = MakeLuaScript(1 << 20);
    return script;
}

// --check as the filter runs it: the streaming rewriter in reads of 64 KB.
void Check(benchmark::State& state) {
    const std::string_view script = Script();
    constexpr std::size_t Read = 64 << 10;
    for (auto _ : state) {
        luasource::ScriptRewriter rewriter({Encoding::Utf8, Encoding::Utf8, Encoding::Cp1251, luasource::ScriptMode::Check});
        for (std::size_t at = 0; at < script.size(); at += Read) benchmark::DoNotOptimize(rewriter.Feed(script.substr(at, Read)));
        benchmark::DoNotOptimize(rewriter.Finish());
        benchmark::DoNotOptimize(rewriter.TakeFindings());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}

// --repair --check: the whole script judged run by run.
void RepairCheck(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<luasource::Finding> findings =
            luasource::RepairFindings(Script(), luasource::RepairScope::LuaScript, std::nullopt);
        if (!findings.empty()) state.SkipWithError("the script is not clean");
        benchmark::DoNotOptimize(findings.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
}

// --repair: the same, and the script written.
void Repair(benchmark::State& state) {
    for (auto _ : state) {
        const luasource::RepairedText repaired =
            luasource::RepairEncoding(Script(), luasource::RepairScope::LuaScript, std::nullopt);
        benchmark::DoNotOptimize(repaired.Text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
}

class Discard : public luasource::RunSink {
public:
    void Write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
    void Found(luasource::Finding finding) override { benchmark::DoNotOptimize(finding.Length); }
};

// --repair as a run over the script in reads of 64 KB: the survey, then the repair a line at a time.
void RepairRun(benchmark::State& state) {
    const std::string_view script = Script();
    constexpr std::size_t Read = 64 << 10;
    luasource::RunSettings settings;
    settings.Repair = true;
    for (auto _ : state) {
        Discard discard;
        luasource::ScriptRun run(settings, discard);
        for (std::size_t at = 0; at < script.size(); at += Read) run.Survey(script.substr(at, Read));
        for (std::size_t at = 0; at < script.size(); at += Read) run.Feed(script.substr(at, Read));
        run.Finish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}

BENCHMARK(Check)->Unit(benchmark::kMillisecond);
BENCHMARK(RepairCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(Repair)->Unit(benchmark::kMillisecond);
BENCHMARK(RepairRun)->Unit(benchmark::kMillisecond);

// Shows the runs as usual and keeps each one's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto check = reporter.times_.find("Check"), repair = reporter.times_.find("RepairCheck");
    if (check != reporter.times_.end() && repair != reporter.times_.end() && check->second > 0) {
        std::printf("--repair --check / --check on a clean script: %.2fx (bound 1.5x)\n", repair->second / check->second);
    }
    benchmark::Shutdown();
    return 0;
}
