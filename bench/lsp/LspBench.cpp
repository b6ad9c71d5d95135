// The language server on a 1 MB script: opening it and a one-character change to published diagnostics,
// hover, inlay hints over the whole text, against vornelik-encode --lua --check on the same script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "lsp/ProcessMemory.h"
#include "lsp/Server.h"
#include "luasource/ScriptRewriter.h"
#include "tests/support/Files.h"

namespace {

using lsp::Json;

// About 30,000 lines to the megabyte, in blocks of six lines with six
// literals: three Russian (two as written, one escaped) and three Latin.
std::string MakeScript(std::size_t size) {
    std::string script;
    for (unsigned n = 0; script.size() < size; ++n) {
        const std::string id = std::to_string(n);
        script += "-- заявка " + id + "\n";
        script += "local m" + id + " = \"Цена выше лимита\"\n";
        script += "log('order " + id + "', \"done\")\n";
        script += "print('\\207\\240\\232\\226\\229\\242', x)\n";
        script += "if p then t = [[Позиция]] end\n";
        script += "s = 'ok' .. y\n";
    }
    return script;
}

const std::string& Script() {
    static const std::string script = MakeScript(1 << 20);
    return script;
}

const char* const Uri = "file:///bench.lua";

std::string Message(const char* method, Json params, int id = 0) {
    Json message = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    if (id != 0) message["id"] = id;
    return message.dump();
}

// A server with the script open; what it sends is counted, not kept.
struct OpenServer {
    std::size_t sentBytes = 0;
    lsp::Server server{[this](const std::string& body) { sentBytes += body.size(); }, [](const std::string&) {}};
    OpenServer() {
        server.Receive(Message("initialize", {{"capabilities", Json::object()}}, 1));
        server.Receive(Message("textDocument/didOpen", {{"textDocument", {{"uri", Uri}, {"languageId", "lua"}, {"version", 1}, {"text", Script()}}}}));
    }
};

void BM_DidOpen(benchmark::State& state) {
    OpenServer open;
    const std::string didOpen =
        Message("textDocument/didOpen", {{"textDocument", {{"uri", Uri}, {"languageId", "lua"}, {"version", 1}, {"text", Script()}}}});
    for (auto _ : state) open.server.Receive(didOpen);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
}

// One character typed into a comment halfway down, then taken out again: each is a change.
void BM_DidChangeOneCharacter(benchmark::State& state) {
    OpenServer open;
    const Json middle = {{"line", 15000}, {"character", 3}};
    const Json after = {{"line", 15000}, {"character", 4}};
    const std::string insert = Message("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                                                                  {"contentChanges", Json::array({{{"range", {{"start", middle}, {"end", middle}}}, {"text", "x"}}})}});
    const std::string remove = Message("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 3}}},
                                                                  {"contentChanges", Json::array({{{"range", {{"start", middle}, {"end", after}}}, {"text", ""}}})}});
    bool inserted = false;
    for (auto _ : state) {
        open.server.Receive(inserted ? remove : insert);
        inserted = !inserted;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
    state.counters["published_KB"] = static_cast<double>(open.sentBytes) / static_cast<double>(state.iterations() + 1) / 1024;
}

void BM_Hover(benchmark::State& state) {
    OpenServer open;
    const std::string hover = Message("textDocument/hover", {{"textDocument", {{"uri", Uri}}}, {"position", {{"line", 15003}, {"character", 10}}}}, 2);
    open.server.Receive(hover);  // the analysis is made once, at the first request after a change
    for (auto _ : state) open.server.Receive(hover);
}

void BM_InlayHintsWholeText(benchmark::State& state) {
    OpenServer open;
    const Json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 1000000}, {"character", 0}}}};
    const std::string hints = Message("textDocument/inlayHint", {{"textDocument", {{"uri", Uri}}}, {"range", range}}, 3);
    for (auto _ : state) open.server.Receive(hints);
}

// What vornelik-encode --lua --check does with the script, in this process: the check in 64 KB reads.
void BM_LuaCheckInProcess(benchmark::State& state) {
    const std::string& script = Script();
    for (auto _ : state) {
        luasource::ScriptRewriter rewriter({codepage::Encoding::Utf8, codepage::Encoding::Utf8, codepage::Encoding::Cp1251, luasource::ScriptMode::Check});
        std::size_t findings = 0;
        for (std::size_t at = 0; at < script.size(); at += 64 * 1024) {
            rewriter.Feed(std::string_view(script).substr(at, 64 * 1024));
            findings += rewriter.TakeFindings().size();
        }
        rewriter.Finish();
        findings += rewriter.TakeFindings().size();
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program itself on the script saved as a file, its report thrown away.
// Its time is the CPU time of the program (and of the shell that starts it),
// comparable with the CPU time of the others on a machine shared with other work.
void BM_LuaCheckProgram(benchmark::State& state) {
    const std::string path = "lsp_bench_script.lua";
    if (!WriteFile(path, Script())) {
        state.SkipWithError("cannot write the script");
        return;
    }
    const std::string command = std::string("'") + VORNELIK_ENCODE + "' --lua --check " + path + " >/dev/null";
    for (auto _ : state) {
        const double before = ChildrenCpuSeconds();
        benchmark::DoNotOptimize(std::system(command.c_str()));
        state.SetIterationTime(ChildrenCpuSeconds() - before);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Script().size()));
}

BENCHMARK(BM_DidOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DidChangeOneCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InlayHintsWholeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCheckInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCheckProgram)->Unit(benchmark::kMillisecond)->UseManualTime();

// Keeps each benchmark's CPU time per iteration (the program's is its manual time) so that the
// ratios can be printed at the end; on a busy machine real time counts the waits for a core too.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.run_name.function_name] =
                    (run.run_name.function_name == "BM_LuaCheckProgram" ? run.real_accumulated_time : run.cpu_accumulated_time) /
                    static_cast<double>(run.iterations);
    }
    std::map<std::string, double> seconds;
};

void PrintRatio(const std::map<std::string, double>& seconds, const char* what, const char* a, const char* b, const char* goal) {
    const auto ta = seconds.find(a), tb = seconds.find(b);
    if (ta == seconds.end() || tb == seconds.end() || tb->second == 0) return;
    std::printf("%-44s %6.2f  (%s)\n", what, ta->second / tb->second, goal);
}

void PrintScript() {
    const std::string& script = Script();
    std::size_t lines = 0;
    for (char c : script) lines += c == '\n' ? 1 : 0;
    std::printf("script: %zu bytes, %zu lines, 6 literals in each 6 lines, 3 of them Russian (2 as written, 1 escaped)\n",
                script.size(), lines);
}

}  // namespace

int main(int argc, char** argv) {
    lsp::KeepFreedMemory();  // as the server does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PrintScript();
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    PrintRatio(s, "didChange to diagnostics / --lua --check", "BM_DidChangeOneCharacter", "BM_LuaCheckProgram", "goal: at most 3");
    PrintRatio(s, "didChange to diagnostics / the check's work", "BM_DidChangeOneCharacter", "BM_LuaCheckInProcess", "in one process");
    PrintRatio(s, "didOpen to diagnostics / --lua --check", "BM_DidOpen", "BM_LuaCheckProgram", "the JSON of 1 MB read too");
    if (const auto hover = s.find("BM_Hover"); hover != s.end())
        std::printf("%-44s %6.3f ms  (goal: under 1 ms)\n", "hover", hover->second * 1e3);
    benchmark::Shutdown();
}
