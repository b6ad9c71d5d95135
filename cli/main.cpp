// vornelik-encode: the encoder as a command-line filter, streaming files or standard input.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Cp1251.h"
#include "Filter.h"
#include "Output.h"

namespace {

constexpr std::string_view Program = "vornelik-encode";
constexpr std::string_view StandardInputName = "<stdin>";
// Large enough that system calls cost little, small enough to stay in cache.
constexpr std::size_t ChunkSize = 64 * 1024;

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char HelpText[] =
    "Usage: vornelik-encode [--from ENC] [--to ENC] [--decode] [-o FILE] [FILE...]\n"
    "Writes each FILE (none, or -, means standard input) as a Lua string\n"
    "literal's contents: the Russian letters as \\192..\\255, other bytes outside\n"
    "the copied set as three-digit escapes of their windows-1251 value.\n"
    "Each FILE is converted on its own, the results one after another.\n"
    "\n"
    "  --from ENC   encoding of the input: utf-8 (default) or cp1251 (windows-1251)\n"
    "  --to ENC     encoding of the output; defaults to the input's\n"
    "  --decode     turn escapes \\0..\\255 back into bytes instead\n"
    "  -o FILE      write to FILE, replaced only when everything succeeded\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Errors name the place as FILE:LINE:COLUMN, with <stdin> for standard\n"
    "input; lines end at LF and columns count characters from 1. The output\n"
    "is streamed, so after an error standard output may hold the part that\n"
    "came before it; a FILE given with -o is left as it was.\n"
    "Exit status: 0 success, 1 conversion or file error, 2 usage error.\n";

struct Arguments {
    FilterOptions Filter;
    std::optional<std::string> OutputPath;
    std::vector<std::string> Inputs;
};

struct UsageError {
    std::string Message;
};

void Complain(std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Program.size()), Program.data(),
                 static_cast<int>(message.size()), message.data());
}

Encoding ParseEncoding(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "utf-8") return Encoding::Utf8;
    if (lower == "cp1251" || lower == "windows-1251") return Encoding::Cp1251;
    throw UsageError{"unknown encoding '" + std::string(name) + "' (use utf-8, cp1251 or windows-1251)"};
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string> OptionValue(std::string_view name, const std::vector<std::string>& args, std::size_t& i) {
    const std::string_view arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) throw UsageError{"option '" + std::string(name) + "' needs a value"};
        return args[++i];
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
        return std::string(arg.substr(name.size() + 1));
    if (name == "-o" && arg.size() > 2 && arg.substr(0, 2) == "-o") return std::string(arg.substr(2));
    return std::nullopt;
}

// Returns the arguments, or an exit status when the run ends here (help, version).
std::variant<Arguments, int> Parse(const std::vector<std::string>& args) {
    Arguments parsed;
    std::optional<Encoding> to;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.Inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            std::fputs(HelpText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("vornelik-encode " VORNELIK_VERSION);
            return 0;
        } else if (arg == "--decode") {
            parsed.Filter.Decode = true;
        } else if (auto from = OptionValue("--from", args, i)) {
            parsed.Filter.From = ParseEncoding(*from);
        } else if (auto toName = OptionValue("--to", args, i)) {
            to = ParseEncoding(*toName);
        } else if (auto path = OptionValue("-o", args, i)) {
            if (path->empty()) throw UsageError{"option '-o' needs a file name"};
            parsed.OutputPath = *path;
        } else {
            throw UsageError{"unknown option '" + arg + "'"};
        }
    }
    parsed.Filter.To = to.value_or(parsed.Filter.From);
    if (parsed.Inputs.empty()) parsed.Inputs.emplace_back("-");
    return parsed;
}

// Streams one input through a fresh filter, so that each file's lines and
// columns count from its own start. Returns false after reporting a failure.
bool Convert(const std::string& input, const FilterOptions& options, Output& output, std::vector<char>& buffer) {
    const bool standard = input == "-";
    const std::string name = standard ? std::string(StandardInputName) : input;
    std::FILE* file = standard ? stdin : std::fopen(input.c_str(), "rb");
    if (file == nullptr) {
        Complain(name + ": " + std::strerror(errno));
        return false;
    }
    Filter filter(options);
    bool ok = true;
    try {
        for (;;) {
            const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file);
            if (count > 0) output.Write(filter.Feed(std::string_view(buffer.data(), count)));
            if (count < buffer.size()) {
                if (std::ferror(file)) {
                    Complain(name + ": " + std::strerror(errno));
                    ok = false;
                } else {
                    output.Write(filter.Finish());
                }
                break;
            }
        }
    } catch (const codepage::ConversionError& e) {
        Complain(name + ":" + std::to_string(e.Line) + ":" + std::to_string(e.Column) + ": " + e.Reason);
        ok = false;
    }
    if (!standard) std::fclose(file);
    return ok;
}

int Run(const Arguments& arguments) {
    std::unique_ptr<Output> output =
        arguments.OutputPath ? OpenReplacingFile(*arguments.OutputPath) : OpenStandardOutput();
    std::vector<char> buffer(ChunkSize);
    for (const std::string& input : arguments.Inputs)
        if (!Convert(input, arguments.Filter, *output, buffer)) return ExitFailure;
    output->Commit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseBinaryStandardStreams();
    try {
        const auto parsed = Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (const int* status = std::get_if<int>(&parsed)) return *status;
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
