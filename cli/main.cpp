// vornelik-encode: the encoder as a command-line filter, streaming files or standard input,
// the rewriter of whole Lua scripts, and the language server for editors.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CheckSummary.h"
#include "cli/FindingReport.h"
#include "cli/Output.h"
#include "cli/Reason.h"
#include "cli/RepairRun.h"
#include "cli/ScriptFiles.h"
#include "cli/ScriptSetups.h"
#include "codepage/Cp1251.h"
#include "codepage/EncodingGuess.h"
#include "codepage/TextFault.h"
#include "filter/EncodingChoice.h"
#include "filter/Filter.h"
#include "filter/GuessingStream.h"
#include "lsp/StdioServer.h"
#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"
#include "project/ProjectFile.h"

namespace cli {
namespace {

using filter::EncodingChoice;
using filter::EncodingNote;
using filter::Filter;
using filter::FilterOptions;
using filter::GuessingStream;
using filter::ReadingMessage;

constexpr std::string_view Program = "vornelik-encode";
constexpr std::string_view StandardInputName = "<stdin>";
// Large enough that system calls cost little, small enough to stay in cache.
constexpr std::size_t ChunkSize = 64 * 1024;

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void Complain(std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Program.size()), Program.data(),
                 static_cast<int>(message.size()), message.data());
}

std::string Located(const std::string& name, codepage::TextPlace place) {
    return name + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column) + ": ";
}

// One input, standard input for "-"; a file is closed when done with.
class Input {
public:
    explicit Input(const std::string& path)
        : name_(path == "-" ? std::string(StandardInputName) : path),
          file_(path == "-" ? stdin : std::fopen(path.c_str(), "rb")),
          owned_(path != "-") {
        if (file_ == nullptr) Complain(Reason(name_));
    }
    ~Input() { Close(); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Opened() const { return file_ != nullptr; }
    const std::string& Name() const { return name_; }
    std::FILE* File() const { return file_; }
    // A file, which can be read twice; standard input is taken as a stream
    // even where it is a file, so that it is judged the same way however the
    // shell gives it.
    bool CanReadTwice() const {
        if (!owned_) return false;
#ifdef _WIN32
        struct _stat64 status;
        return ::_fstat64(::_fileno(file_), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
        struct stat status;
        return ::fstat(::fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
#endif
    }
    void Close() {
        if (owned_ && file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }

private:
    std::string name_;
    std::FILE* file_;
    bool owned_;
};

// The reading of an input: where from, in which encoding (as the stream
// goes, for one judged by its first character beyond ASCII), and whether the
// encoding is to be told once it is known.
struct Reading {
    Input& Source;
    const EncodingChoice& Choice;
    bool Verbose;
};

// Streams one input through a fresh converter (a Filter or a ScriptRewriter),
// so that each file's lines and columns count from its own start. After each
// piece, and before an error is told, heard() is given the chance to pass on
// what the converter found. Returns false after reporting a failure.
template <typename Converter, typename Heard>
bool Stream(const Reading& reading, Converter& converter, Output& output, std::vector<char>& buffer, Heard heard) {
    Input& input = reading.Source;
    // An empty piece may have no bytes behind it at all, which fwrite and memcmp must not see.
    const auto write = [&output](std::string_view piece) {
        if (!piece.empty()) output.Write(piece);
    };
    bool told = !reading.Verbose || reading.Choice.How == EncodingChoice::Way::Given;
    const auto tell = [&](bool ended) {
        if (told || !(ended || reading.Choice.BeyondAscii || reading.Choice.How == EncodingChoice::Way::WholeText))
            return;
        std::fprintf(stderr, "%s: %s\n", input.Name().c_str(), ReadingMessage(reading.Choice).c_str());
        told = true;
    };
    try {
        tell(false);
        for (;;) {
            const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), input.File());
            if (count > 0) {
                const std::string_view piece = converter.Feed(std::string_view(buffer.data(), count));
                tell(false);
                write(piece);
                heard();
            }
            if (count < buffer.size()) {
                if (std::ferror(input.File())) {
                    Complain(Reason(input.Name()));
                    return false;
                }
                const std::string_view piece = converter.Finish();
                tell(true);
                write(piece);
                heard();
                return true;
            }
        }
    } catch (const codepage::TextFault& e) {
        heard();
        Complain(Located(input.Name(), e.Where) + e.Reason + EncodingNote(reading.Choice, e));
        return false;
    }
}

// How an input is to be read: as --from says, or judged. A file is read
// once whole to be judged (only up to its first fault of UTF-8), then from
// its start again to be converted; a stream is judged as it comes. Nothing
// after reporting a failure to read.
std::optional<EncodingChoice> ChooseEncoding(Input& input, std::optional<codepage::Encoding> from,
                                             std::optional<codepage::Encoding> to, std::vector<char>& buffer) {
    EncodingChoice choice;
    if (from || !input.CanReadTwice()) {
        choice.How = from ? EncodingChoice::Way::Given : EncodingChoice::Way::FirstCharacter;
        choice.From = from.value_or(codepage::Encoding::Utf8);
        choice.To = to.value_or(choice.From);
        return choice;
    }
    codepage::WholeTextGuess guess;
    for (;;) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), input.File());
        if (!guess.Feed(std::string_view(buffer.data(), count))) break;
        if (count < buffer.size()) break;
    }
    if (std::ferror(input.File()) || std::fseek(input.File(), 0, SEEK_SET) != 0) {
        Complain(Reason(input.Name()));
        return std::nullopt;
    }
    choice.How = EncodingChoice::Way::WholeText;
    choice.From = guess.Finish();
    choice.To = to.value_or(choice.From);
    choice.BeyondAscii = guess.BeyondAscii();
    return choice;
}

FilterOptions FilterFor(FilterOptions options, const EncodingChoice& choice) {
    options.Encodings.From = choice.From;
    options.Encodings.To = choice.To;
    options.Guessing = choice.How == EncodingChoice::Way::FirstCharacter;
    return options;
}

luasource::ScriptOptions ScriptFor(luasource::ScriptOptions options, const EncodingChoice& choice) {
    options.Encodings.From = choice.From;
    options.Encodings.To = choice.To;
    return options;
}

// Streams the input through a converter made for the choice: through a
// GuessingStream where it is judged as it comes.
template <typename Converter, typename Heard>
bool StreamAsChosen(Input& input, const EncodingChoice& choice, Converter& converter, const Arguments& arguments,
                    Output& output, std::vector<char>& buffer, Heard heard) {
    if (choice.How != EncodingChoice::Way::FirstCharacter)
        return Stream({input, choice, arguments.Verbose}, converter, output, buffer, heard);
    GuessingStream<Converter> guessing(converter, arguments.To);
    return Stream({input, guessing.Choice(), arguments.Verbose}, guessing, output, buffer, heard);
}

int RunText(const Arguments& arguments) {
    std::unique_ptr<Output> output =
        arguments.OutputPath ? OpenReplacingFile(*arguments.OutputPath) : OpenStandardOutput();
    std::vector<char> buffer(ChunkSize);
    for (const std::string& path : arguments.Inputs) {
        Input input(path);
        if (!input.Opened()) return ExitFailure;
        const std::optional<EncodingChoice> choice = ChooseEncoding(input, arguments.From, arguments.To, buffer);
        if (!choice) return ExitFailure;
        Filter filter(FilterFor(arguments.Filter, *choice));
        if (!StreamAsChosen(input, *choice, filter, arguments, *output, buffer, [] {})) return ExitFailure;
    }
    output->Commit();
    return 0;
}

class Discarded : public Output {
public:
    void Write(std::string_view) override {}
    void Commit() override {}
};

// A check: the script goes through luasource's check as it is read, which
// tells the list that the editor server shows as it is found.
class CheckedScript {
public:
    explicit CheckedScript(const luasource::ScriptOptions& options)
        : options_(options), check_(options, [this](luasource::Finding finding) { findings_.push_back(std::move(finding)); }) {}

    std::string_view Feed(std::string_view piece) {
        check_.Feed(piece);
        return {};
    }
    std::string_view Finish() {
        check_.Finish();
        return {};
    }
    void ReadAs(codepage::Encoding from, codepage::Encoding to) {
        options_.Encodings.From = from;
        options_.Encodings.To = to;
        check_.ReadAs(from, to);
    }
    // What the findings' messages and fixes are written in, once the script is read.
    codepage::Encoding WrittenIn() const { return options_.Encodings.To; }
    std::vector<luasource::Finding> TakeFindings() { return std::exchange(findings_, {}); }

private:
    luasource::ScriptOptions options_;
    luasource::ScriptCheck check_;
    std::vector<luasource::Finding> findings_;
};

// The Lua mode: each script on its own, so that one that fails leaves the
// others to be done; the exit status tells that any failed.
class ScriptRun {
public:
    explicit ScriptRun(const Arguments& arguments) : arguments_(arguments), buffer_(ChunkSize) {}

    int Run() {
        // Every script's project file is read before any script is touched:
        // a fault in one stops the run as a usage error does.
        std::vector<Script> scripts;
        try {
            ScriptSetups setups(arguments_);
            for (std::string& path : Scripts(setups)) {
                ScriptSetup setup = setups.For(path);
                scripts.push_back({std::move(path), setup});
            }
            return Run(scripts);
        } catch (const project::ProjectFileError& e) {
            Complain(e.what());
            return ExitUsage;
        }
    }

private:
    struct Script {
        std::string Path;
        ScriptSetup Setup;
    };

    int Run(const std::vector<Script>& scripts) {
        if (arguments_.InPlace) {
            for (const Script& script : scripts) RewriteInPlace(script.Path, script.Setup);
        } else if (arguments_.Script.Mode == luasource::ScriptMode::Check) {
            CheckAll(scripts);
        } else {
            std::unique_ptr<Output> output =
                arguments_.OutputPath ? OpenReplacingFile(*arguments_.OutputPath) : OpenStandardOutput();
            if (Rewrite(scripts.front().Path, scripts.front().Setup, *output)) output->Commit();
        }
        return failed_ ? ExitFailure : 0;
    }

    // The report on standard output, the summary last on standard error.
    void CheckAll(const std::vector<Script>& scripts) {
        Discarded nothing;
        for (const Script& script : scripts) {
            summary_.BeginScript();
            // A script that could not be read at all has no place to report, but it counts.
            if (!Rewrite(script.Path, script.Setup, nothing)) summary_.Count(luasource::Severity::Error);
        }
        WriteOut(report_->Finish());
        std::fprintf(stderr, "%s\n", summary_.Line().c_str());
    }

    // The inputs, with each folder replaced by the scripts below it that
    // its project files do not exclude.
    std::vector<std::string> Scripts(ScriptSetups& setups) {
        std::vector<std::string> scripts;
        const Exclusion excluded = [&setups](const std::filesystem::path& path, bool isFolder) {
            return setups.Excluded(path, isFolder);
        };
        for (const std::string& input : arguments_.Inputs) {
            if (input == "-" || !IsDirectory(input)) {
                scripts.push_back(input);
                continue;
            }
            try {
                for (std::string& script : LuaScriptsBelow(input, excluded)) scripts.push_back(std::move(script));
            } catch (const std::filesystem::filesystem_error& e) {
                Complain(input + ": " + e.code().message());
                summary_.Count(luasource::Severity::Error);
                failed_ = true;
            }
        }
        return scripts;
    }

    bool Rewrite(const std::string& path, const ScriptSetup& setup, Output& output) {
        Input input(path);
        const bool ok = input.Opened() && RewriteFrom(input, setup, output);
        failed_ |= !ok;
        return ok;
    }

    bool RewriteFrom(Input& input, const ScriptSetup& setup, Output& output) {
        const std::optional<EncodingChoice> choice = ChooseEncoding(input, setup.From, arguments_.To, buffer_);
        if (!choice) return false;
        if (arguments_.Verbose && setup.File != nullptr)
            std::fprintf(stderr, "%s: settings of %s\n", input.Name().c_str(), setup.File->Path.string().c_str());
        const luasource::ScriptOptions options = ScriptFor(setup.Script, *choice);
        if (options.Mode == luasource::ScriptMode::Check) return Check(input, *choice, options, output);
        luasource::ScriptRewriter rewriter(options);
        return StreamAsChosen(input, *choice, rewriter, arguments_, output, buffer_, [&] { Tell(input, rewriter.TakeFindings()); });
    }

    // The file is replaced only when the whole script went through.
    void RewriteInPlace(const std::string& path, const ScriptSetup& setup) {
        try {
            std::unique_ptr<Output> output = OpenInPlaceFile(path);
            Input input(path);
            if (!input.Opened() || !RewriteFrom(input, setup, *output)) {
                failed_ = true;
                return;
            }
            input.Close();
            output->Commit();
        } catch (const OutputError& e) {
            Complain(e.what());
            failed_ = true;
        }
    }

    // A check's findings are its output, every one of them, faults included.
    bool Check(Input& input, const EncodingChoice& choice, const luasource::ScriptOptions& options, Output& output) {
        CheckedScript script(options);
        return StreamAsChosen(input, choice, script, arguments_, output, buffer_, [&] {
            for (const luasource::Finding& finding : script.TakeFindings()) {
                WriteOut(report_->Add({input.Name(), finding, script.WrittenIn()}));
                summary_.Count(finding.Level);
                failed_ = true;
            }
        });
    }

    // An encoding's or a decoding's findings are warnings.
    void Tell(const Input& input, const std::vector<luasource::Finding>& findings) {
        for (const luasource::Finding& finding : findings)
            Complain(Located(input.Name(), finding.Where) + "warning: " + finding.Message);
    }

    static void WriteOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

    const Arguments& arguments_;
    std::vector<char> buffer_;
    bool failed_ = false;
    std::unique_ptr<FindingReport> report_ = MakeFindingReport(arguments_.Format);
    CheckSummary summary_;
};

int Main(int argc, char** argv) {
    UseBinaryStandardStreams();
    try {
        const auto parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
        if (const int* status = std::get_if<int>(&parsed)) {
            OpenStandardOutput()->Commit();  // help or version lost on the way is a failure too
            return *status;
        }
        const Arguments& arguments = std::get<Arguments>(parsed);
        if (arguments.Lsp) return lsp::RunLanguageServer();
        if (arguments.Repair) {
            const int status = RunRepair(arguments);
            OpenStandardOutput()->Commit();  // a check's report lost on the way is a failure too
            return status;
        }
        if (!arguments.Lua) return RunText(arguments);
        const int status = ScriptRun(arguments).Run();
        OpenStandardOutput()->Commit();  // so is a check's report
        return status;
    } catch (const UsageError& e) {
        Complain(e.Message);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", Program.data());
        return ExitUsage;
    } catch (const std::exception& e) {
        Complain(e.what());
        return ExitFailure;
    }
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) { return cli::Main(argc, argv); }
