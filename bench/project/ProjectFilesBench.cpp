// The nearest project file of a folder ten levels below it: what the server pays at each
// publication (searched again, the file's size and time looked at), what a command line pays for
// a folder it has met before, and the matching of a walked path against a file's exclusions.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "project/ProjectFiles.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
    TemporaryFolder Root{"vornelik-project-bench"};
    fs::path Deep;
    Tree() {
        Deep = fs::absolute(Root.Path());
        WriteFile(Deep / "vornelik.toml", "strings = \"utf-8\"\nexclude = [\"vendor/**\", \"*_gen.lua\", \"/build/\", \"a/**/z.lua\"]\n");
        for (int level = 0; level < 10; ++level) Deep /= "level" + std::to_string(level);
        fs::create_directories(Deep);
    }
};

void BM_NearestWatched(benchmark::State& state) {
    Tree tree;
    project::ProjectFiles files(project::ProjectFiles::Freshness::Watched, {});
    for (auto _ : state) benchmark::DoNotOptimize(files.Nearest(tree.Deep));
}
BENCHMARK(BM_NearestWatched);

void BM_NearestOnce(benchmark::State& state) {
    Tree tree;
    project::ProjectFiles files(project::ProjectFiles::Freshness::Once, {});
    for (auto _ : state) benchmark::DoNotOptimize(files.Nearest(tree.Deep));
}
BENCHMARK(BM_NearestOnce);

void BM_Excludes(benchmark::State& state) {
    Tree tree;
    project::ProjectFiles files(project::ProjectFiles::Freshness::Once, {});
    const project::ProjectFile* file = files.Nearest(tree.Deep);
    const fs::path script = tree.Deep / "quest.lua";
    for (auto _ : state) benchmark::DoNotOptimize(file->Excludes(script, false));
}
BENCHMARK(BM_Excludes);

}  // namespace

BENCHMARK_MAIN();
