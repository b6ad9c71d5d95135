// break_scripts: writes clean scripts broken the ways editors break them, each beside the script it
// must come back as, for timing and scoring repairs against charset detectors.
// Usage: break_scripts FUZZ_SEEDS_DIR OUT_DIR; writes OUT_DIR/N.lua, OUT_DIR/N.expected and one
// line "N SHAPE ENCODING NAME" for each in OUT_DIR/cases.txt (ENCODING: that of N.expected).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"
#include "tests/support/RealWorldScripts.h"
#include "tests/support/ScriptBreaker.h"

namespace fs = std::filesystem;

namespace {

// A script before it is broken. Its text has to be UTF-8 whatever its source was in, because main
// derives both the broken forms and the windows-1251 form from it.
struct Clean {
    std::string Name;
    std::string Utf8;
};

std::vector<Clean> CleanScripts(const fs::path& seeds) {
    std::vector<Clean> scripts;
    const auto add = [&](std::string name, std::string text) {
        // Scripts without a Cyrillic letter are dropped here, whichever source they come from.
        if (codepage::HoldsCyrillicLetter(text)) scripts.push_back({std::move(name), std::move(text)});
    };
    for (const Script& script : HandWritten) add(script.Name, script.Text);
    for (const RealWorldScript& script : RealWorld) add(script.Name, script.Text);
    // Even seeds ask for Modern, and multiples of three lift the Cp1251Only limit, so seed 6 does
    // both.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        ScriptGenerator generator(seed);
        add("generated " + std::to_string(seed), generator.Script({.Modern = seed % 2 == 0, .Cp1251Only = seed % 3 != 0}));
    }
    // The directory's order is unspecified, so the numbers of the seed cases can differ from one
    // machine to another.
    for (const auto& entry : fs::directory_iterator(seeds)) {
        const std::string seed = ReadFile(entry.path());
        if (seed.size() < 2) continue;
        // The first byte of a seed is not part of its script, so a file of fewer than two bytes
        // has nothing to offer.
        const std::string text = seed.substr(1);
        const bool utf8 = codepage::ReadRun(text).Shape != codepage::RunShape::Cp1251;
        add("seed " + entry.path().filename().string(), utf8 ? text : codepage::Cp1251ToUtf8(text));
    }
    return scripts;
}

// A few splits of the lines beyond ASCII: each line alone typed in windows-1251, every other line, the second half.
std::vector<std::uint64_t> SomeSplits(std::size_t lines) {
    std::vector<std::uint64_t> splits;
    // Bit i of a split stands for line i. The cap at 63 keeps the shifts by counted below the
    // 64-bit width, where they would be undefined; later lines never get a bit.
    const std::size_t counted = lines < 63 ? lines : 63;
    for (std::size_t i = 0; i < counted && i < 6; ++i) splits.push_back(std::uint64_t{1} << i);
    // With a single line both masks would equal the split already added. With five lines they are
    // 10101 and 11100 in binary.
    if (counted >= 2) {
        splits.push_back(0x5555555555555555U & ((std::uint64_t{1} << counted) - 1));
        splits.push_back(((std::uint64_t{1} << counted) - 1) & ~((std::uint64_t{1} << (counted / 2)) - 1));
    }
    return splits;
}

// Numbers the cases from 1 across all shapes. The directory must exist before construction, since
// the constructor opens cases.txt in it.
class Writer {
public:
    explicit Writer(const fs::path& out) : out_(out), list_(out / "cases.txt") {}

    void Case(const std::string& broken, const std::string& expected, const char* shape, const char* encoding,
              const std::string& name) {
        const std::string id = std::to_string(++count_);
        WriteFile(out_ / (id + ".lua"), broken);
        WriteFile(out_ / (id + ".expected"), expected);
        // The name goes last because it can contain spaces, as "generated 7" does; the three
        // fields before it have none.
        list_ << id << ' ' << shape << ' ' << encoding << ' ' << name << '\n';
    }

private:
    fs::path out_;
    std::ofstream list_;
    unsigned count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: break_scripts FUZZ_SEEDS_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path out = argv[2];
    fs::create_directories(out);
    Writer writer(out);
    for (const Clean& script : CleanScripts(argv[1])) {
        std::string cp1251;
        const bool fits = breaker::Cp1251Form(script.Utf8, cp1251);
        for (int times = 1; times <= 3; ++times)
            writer.Case(breaker::DoublyEncoded(script.Utf8, times), script.Utf8, "double", "UTF-8", script.Name);
        // Without a windows-1251 form a script gets its three double cases and no mixed ones.
        if (!fits) continue;
        const std::vector<std::string> lines = breaker::Lines(script.Utf8);
        std::size_t beyond = 0;
        for (const std::string& line : lines) beyond += breaker::BeyondAscii(line) ? 1U : 0U;
        // Each split is written twice with the same broken text, once for each encoding the repair
        // may end in. Five lines beyond ASCII give 7 splits, so 14 mixed cases besides the 3
        // double ones.
        for (std::uint64_t split : SomeSplits(beyond)) {
            const std::string mixed = breaker::Mixed(lines, split);
            writer.Case(mixed, script.Utf8, "mixed", "UTF-8", script.Name);
            writer.Case(mixed, cp1251, "mixed", "CP1251", script.Name);
        }
    }
    return 0;
}
