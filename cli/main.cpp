// vornelik-encode: the encoder as a command-line filter, streaming files or standard input,
// luasource's run of a mode over Lua scripts or texts, and the language server for editors.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Complaint.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "cli/ScriptCommand.h"
#include "cli/Streamed.h"
#include "filter/Filter.h"
#include "lsp/StdioServer.h"

namespace cli {
namespace {

filter::FilterOptions FilterFor(filter::FilterOptions options, const filter::EncodingChoice& choice) {
    options.Encodings.From = choice.From;
    options.Encodings.To = choice.To;
    options.Guessing = choice.How == filter::EncodingChoice::Way::FirstCharacter;
    return options;
}

// The text mode: every input into the one output, in order.
int RunText(const Arguments& arguments) {
    std::unique_ptr<Output> output =
        arguments.OutputPath ? OpenReplacingFile(*arguments.OutputPath) : OpenStandardOutput();
    for (const std::string& path : arguments.Inputs) {
        Input input(path);
        if (!input.Opened()) return ExitFailure;
        const std::optional<filter::EncodingChoice> choice = ChooseEncoding(input, arguments.From, arguments.To);
        if (!choice) return ExitFailure;
        filter::Filter filter(FilterFor(arguments.Filter, *choice));
        if (!StreamAsChosen(input, *choice, filter, arguments.To, arguments.Verbose, *output, [] {})) return ExitFailure;
    }
    output->Commit();
    return 0;
}

int Run(const Arguments& arguments) {
    if (arguments.Lsp) return lsp::RunLanguageServer();
    if (!arguments.Lua && !arguments.Repair) return RunText(arguments);
    const int status = RunScripts(arguments);
    OpenStandardOutput()->Commit();  // a check's report lost on the way is a failure too
    return status;
}

int Main(int argc, char** argv) {
    UseBinaryStandardStreams();
    try {
        const auto parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
        if (const int* status = std::get_if<int>(&parsed)) {
            OpenStandardOutput()->Commit();  // help or version lost on the way is a failure too
            return *status;
        }
        return Run(std::get<Arguments>(parsed));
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
