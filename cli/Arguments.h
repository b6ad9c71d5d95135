// Arguments: the command line of vornelik-encode, read and checked before any file is touched.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/FindingReport.h"
#include "filter/Filter.h"
#include "luasource/ScriptOptions.h"
#include "project/ScriptSettings.h"

namespace cli {

struct Arguments {
    bool Lsp = false;  // serve the editor protocol; nothing else is read
    bool Lua = false;
    // Filter's and Script's From and To are these, once each input's are known.
    // No From: each input is read as UTF-8 if it is, as windows-1251 if not.
    // No To: each is written as it was read.
    std::optional<codepage::Encoding> From;
    std::optional<codepage::Encoding> To;
    filter::FilterOptions Filter;     // text mode
    luasource::ScriptOptions Script;  // Lua mode
    bool Verbose = false;
    ReportFormat Format = ReportFormat::Text;  // of a check's findings
    bool InPlace = false;
    // Put back into one encoding what editors broke (with Lua, its strings'
    // and comments' text); Script.Mode is Check to list the repairs instead.
    bool Repair = false;
    std::optional<std::string> OutputPath;
    std::vector<std::string> Inputs;  // "-" is standard input

    // Lua mode and project files: what the command line gave itself, which
    // wins over a file's keys one by one; --config names the one file for
    // every script, --no-config reads none.
    project::ScriptSettings Given;
    std::optional<std::string> ConfigPath;
    bool NoConfig = false;
};

// A command line that cannot be run; the message says why.
struct UsageError {
    std::string Message;
};

extern const char HelpText[];

// The arguments, or an exit status when the run ends here (help, version).
// Throws UsageError.
std::variant<Arguments, int> ParseArguments(const std::vector<std::string>& args);

}  // namespace cli
