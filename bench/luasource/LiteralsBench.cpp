// Timings of the Lua mode on a 1 MB script: the streaming rewriter as the filter runs it, the check
// over the whole script, and the literal view that the editor server reads again on each change of a document.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/luasource/LuaScript.h"
#include "luasource/ScriptFindings.h"
#include "luasource/ScriptLiterals.h"
#include "luasource/ScriptRewriter.h"

namespace {

using codepage::Encoding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

const std::string& Script() {
    static const std::string script = MakeLuaScript(1 << 20);
    return script;
}

// The script as --lua writes it: clean for a check, and all escapes for decoding.
const std::string& Escaped() {
    static const std::string escaped = [] {
        luasource::ScriptRewriter rewriter({Encoding::Utf8, Encoding::Utf8, Encoding::Cp1251, ScriptMode::Encode});
        return std::string(rewriter.Rewrite(Script()));
    }();
    return escaped;
}

// In the filter's reads of 64 KB.
void Streamed(benchmark::State& state, ScriptMode mode, const std::string& of = Script()) {
    const std::string_view script = of;
    constexpr std::size_t Read = 64 << 10;
    for (auto _ : state) {
        luasource::ScriptRewriter rewriter({Encoding::Utf8, Encoding::Utf8, Encoding::Cp1251, mode});
        std::size_t written = 0;
        for (std::size_t at = 0; at < script.size(); at += Read) written += rewriter.Feed(script.substr(at, Read)).size();
        written += rewriter.Finish().size();
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(rewriter.TakeFindings());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}

void StreamedEncode(benchmark::State& state) { Streamed(state, ScriptMode::Encode); }
void StreamedCheck(benchmark::State& state) { Streamed(state, ScriptMode::Check); }
void StreamedCheckClean(benchmark::State& state) { Streamed(state, ScriptMode::Check, Escaped()); }
void StreamedDecode(benchmark::State& state) { Streamed(state, ScriptMode::Decode, Escaped()); }

void ReadLiterals(benchmark::State& state, Encoding strings) {
    std::size_t literals = 0, findings = 0;
    for (auto _ : state) {
        const luasource::ScriptLiterals view =
            luasource::ReadLiterals(Script(), {Encoding::Utf8, Encoding::Utf8, strings, ScriptMode::Encode});
        literals = view.Literals.size();
        findings = view.Findings.size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
    state.counters["literals"] = static_cast<double>(literals);
    state.counters["findings"] = static_cast<double>(findings);
}

void ReadLiteralsCp1251(benchmark::State& state) { ReadLiterals(state, Encoding::Cp1251); }
void ReadLiteralsUtf8(benchmark::State& state) { ReadLiterals(state, Encoding::Utf8); }

// The check as the filter runs it: the script whole, judged literal by
// literal into the list the editor shows; against StreamedCheck, the
// streaming rewriter it replaced.
void CheckedWhole(benchmark::State& state) {
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = luasource::CheckScript(Script(), {Encoding::Utf8, Encoding::Utf8, Encoding::Cp1251, ScriptMode::Check}).size();
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
    state.counters["findings"] = static_cast<double>(findings);
}

BENCHMARK(StreamedEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedCheckClean)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckedWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLiteralsCp1251)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLiteralsUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
