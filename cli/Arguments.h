// Arguments: the command line of vornelik-encode, read and checked before any file is touched.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Filter.h"
#include "ScriptRewriter.h"

struct Arguments {
    bool Lsp = false;  // serve the editor protocol; nothing else is read
    bool Lua = false;
    FilterOptions Filter;           // text mode
    luasource::ScriptOptions Script;  // Lua mode
    bool InPlace = false;
    std::optional<std::string> OutputPath;
    std::vector<std::string> Inputs;  // "-" is standard input
};

// A command line that cannot be run; the message says why.
struct UsageError {
    std::string Message;
};

extern const char HelpText[];

// The arguments, or an exit status when the run ends here (help, version).
// Throws UsageError.
std::variant<Arguments, int> ParseArguments(const std::vector<std::string>& args);

bool IsDirectory(const std::string& path);
