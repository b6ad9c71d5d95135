/*
 * Runs the repair over every input and turns the outcome into an exit status. Run expands the
 * inputs, then picks one way for all of them: in place, listing only, or output of a single input.
 * Both writing ways go through RepairInto, which opens the output, reads and repairs the text,
 * warns, writes and commits. Trouble with one input is reported and remembered in failed_, and the
 * loops go on to the next one.
 */
#include "cli/RepairRun.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Output.h"
#include "cli/Reason.h"
#include "cli/ScriptFiles.h"
#include "luasource/EncodingRepair.h"

namespace cli {

namespace {

constexpr int ExitFailure = 1;

void Complain(const std::string& message) { std::fprintf(stderr, "vornelik-encode: %s\n", message.c_str()); }

// The whole input; nothing after reporting a failure to read it. The repair
// judges every run against the others, so it cannot stream.
std::optional<std::string> ReadWhole(const std::string& path, const std::string& name) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Complain(Reason(name));
        return std::nullopt;
    }
    std::string text;
    std::error_code error;
    const std::uintmax_t size = path == "-" ? 0 : std::filesystem::file_size(path, error);
    // The size is only a hint that spares reallocations: standard input counts as 0, a failed
    // query is ignored, and a size of 2^40 bytes or more is not reserved. The loop below reads to
    // the end whatever the hint said.
    if (!error && size < (std::uintmax_t{1} << 40)) text.reserve(static_cast<std::size_t>(size));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file);
        text.append(buffer.data(), count);
        // A short read means the end or an error; ferror tells them apart after the loop.
        if (count < buffer.size()) break;
    }
    const bool failed = std::ferror(file) != 0;
    // Reason reads errno, which fclose may change, so the message comes before the close.
    if (failed) Complain(Reason(name));
    if (file != stdin) std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

class RepairRunner {
public:
    explicit RepairRunner(const Arguments& arguments) : arguments_(arguments) {}

    int Run() {
        const std::vector<std::string> inputs = Inputs();
        // In place is tested first, so it wins when Check mode is set as well.
        if (arguments_.InPlace) {
            for (const std::string& path : inputs) RepairInPlace(path);
        } else if (arguments_.Script.Mode == luasource::ScriptMode::Check) {
            for (const std::string& path : inputs) Check(path);
        } else if (!inputs.empty()) {
            // Only the first input is written here. With none, as when a folder holds no scripts,
            // no output is opened.
            RepairToOutput(inputs.front());
        }
        return failed_ ? ExitFailure : 0;
    }

private:
    luasource::RepairScope Scope() const {
        return arguments_.Lua ? luasource::RepairScope::LuaScript : luasource::RepairScope::PlainText;
    }

    static std::string NameOf(const std::string& path) { return path == "-" ? "<stdin>" : path; }

    // With --lua, each folder stands for the scripts below it.
    std::vector<std::string> Inputs() {
        std::vector<std::string> inputs;
        for (const std::string& input : arguments_.Inputs) {
            // Without --lua a folder's path is passed on as it stands.
            if (!arguments_.Lua || input == "-" || !IsDirectory(input)) {
                inputs.push_back(input);
                continue;
            }
            try {
                for (std::string& script : LuaScriptsBelow(input)) inputs.push_back(std::move(script));
            } catch (const std::filesystem::filesystem_error& e) {
                // A folder that cannot be listed costs only its own scripts: the other inputs are
                // still handled, and the exit status becomes 1.
                Complain(input + ": " + e.code().message());
                failed_ = true;
            }
        }
        return inputs;
    }

    std::optional<luasource::RepairedText> Repaired(const std::string& path) {
        const std::optional<std::string> text = ReadWhole(path, NameOf(path));
        if (!text) {
            failed_ = true;
            return std::nullopt;
        }
        return luasource::RepairEncoding(*text, Scope(), arguments_.To);
    }

    std::optional<std::vector<luasource::Finding>> Findings(const std::string& path) {
        const std::optional<std::string> text = ReadWhole(path, NameOf(path));
        if (!text) {
            failed_ = true;
            return std::nullopt;
        }
        return luasource::RepairFindings(*text, Scope(), arguments_.To);
    }

    // The word is "warning" whatever the finding's Level.
    static std::string Line(const std::string& path, const luasource::Finding& finding) {
        return NameOf(path) + ":" + std::to_string(finding.Where.Line) + ":" + std::to_string(finding.Where.Column) +
               ": warning: " + finding.Message + " [" + std::string(CodeOf(finding.Kind)) + "]";
    }

    void Check(const std::string& path) {
        const std::optional<std::vector<luasource::Finding>> findings = Findings(path);
        if (!findings) return;
        for (const luasource::Finding& finding : *findings) {
            std::fprintf(stdout, "%s\n", Line(path, finding).c_str());
            // Any finding fails the check, whether it has a Fix or not.
            failed_ = true;
        }
    }

    // What cannot be put right is said on standard error, as an encoding's warnings are.
    void Warn(const std::string& path, const luasource::RepairedText& repaired) {
        for (const luasource::Finding& finding : repaired.Findings) {
            // A finding with a Fix is not mentioned. One without is reported but leaves failed_
            // alone, so text beyond repair does not by itself make a writing run exit with 1.
            if (finding.Fix) continue;
            Complain(Line(path, finding));
        }
    }

    void RepairToOutput(const std::string& path) {
        RepairInto(path, [&] {
            return arguments_.OutputPath ? OpenReplacingFile(*arguments_.OutputPath) : OpenStandardOutput();
        });
    }

    // The file is replaced only when its content changes, keeping its permissions.
    void RepairInPlace(const std::string& path) {
        RepairInto(path, [&] { return OpenInPlaceFile(path); });
    }

    // The output is opened before the input is read, so that one that cannot
    // be written costs no work; it is committed only when all went through.
    template <typename Open>
    void RepairInto(const std::string& path, const Open& open) {
        try {
            std::unique_ptr<Output> output = open();
            const std::optional<luasource::RepairedText> repaired = Repaired(path);
            // Repaired has already set failed_. Leaving without Commit discards the output, so a
            // named file keeps its old content.
            if (!repaired) return;
            Warn(path, *repaired);
            if (!repaired->Text.empty()) output->Write(repaired->Text);
            // Runs for an empty text too, so an empty input given with -o still makes an empty
            // file.
            output->Commit();
        } catch (const OutputError& e) {
            // Caught for each input, so one file that cannot be written does not stop the rest of
            // an in-place run.
            Complain(e.what());
            failed_ = true;
        }
    }

    // Held by reference: the arguments must outlive the runner, as they do in RunRepair, where it
    // lasts for one expression.
    const Arguments& arguments_;
    // Set by any failure and never cleared, so a later success cannot hide an earlier one.
    bool failed_ = false;
};

}  // namespace

int RunRepair(const Arguments& arguments) { return RepairRunner(arguments).Run(); }

}  // namespace cli
