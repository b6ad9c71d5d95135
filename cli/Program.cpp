/*
 * Turns the arguments into one run and its exit status: the server, the scripts or the text mode.
 * Each text input gets its encoding chosen and a filter of its own, and all of them stream into
 * one output. Usage errors and standard exceptions from parsing or running end in RunProgram,
 * which makes them a complaint and a status.
 */
#include "cli/Program.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/Arguments.h"
#include "cli/Complaint.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "cli/ScriptCommand.h"
#include "cli/ServerCommand.h"
#include "cli/Streamed.h"
#include "filter/Filter.h"

namespace cli {

namespace {

filter::FilterOptions FilterFor(filter::FilterOptions options, const filter::EncodingChoice& choice) {
    options.Encodings.From = choice.From;
    options.Encodings.To = choice.To;
    // Only a choice by first character is still open when the conversion starts; Given and
    // WholeText are settled by then.
    options.Guessing = choice.How == filter::EncodingChoice::Way::FirstCharacter;
    return options;
}

// The text mode: every input into the one output, in order.
int RunText(const Arguments& arguments) {
    // A return from the loop drops the output uncommitted, so a failure in the third input leaves
    // the file at OutputPath as it was, though two were already converted.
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

// Lsp wins over the other modes, and RunScripts serves both Lua and Repair.
int Run(const Arguments& arguments) {
    if (arguments.Lsp) return RunServer();
    if (!arguments.Lua && !arguments.Repair) return RunText(arguments);
    const int status = RunScripts(arguments);
    OpenStandardOutput()->Commit();  // a check's report lost on the way is a failure too
    return status;
}

}  // namespace

int RunProgram(System& system, const std::vector<std::string>& args) {
    // Declared outside the try, so that it is still alive while the handlers below run.
    const UsingSystem using_(system);
    try {
        const auto parsed = ParseArguments(args);
        if (const int* status = std::get_if<int>(&parsed)) {
            OpenStandardOutput()->Commit();  // help or version lost on the way is a failure too
            return *status;
        }
        return Run(std::get<Arguments>(parsed));
    } catch (const UsageError& e) {
        Complain(e.Message);
        Tell("Try '" + std::string(Program) + " --help' for more information.");
        return ExitUsage;
    } catch (const std::exception& e) {
        Complain(e.what());
        return ExitFailure;
    }
}

}  // namespace cli
