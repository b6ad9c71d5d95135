/*
 * Turns the command line into one checked set of settings, or into an exit status once --help or
 * --version has printed its text. ParseArguments reads from left to right, and OptionValue moves
 * its index on when an option's value is the next argument. What the checks need beyond the
 * settings gathers in Flags, and the encodings wait in optionals. Combinations are judged after
 * the last argument, so they do not depend on the order of options. Defaults are filled in last,
 * because the output's encoding falls back on the input's. Refusals are thrown as UsageError.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <string_view>

#include "cli/Output.h"
#include "cli/ScriptFiles.h"
#include "codepage/Ascii.h"
#include "codepage/EncodingName.h"

namespace cli {

// Printed unchanged by --help. Nothing ties this text to the parser, so a change to an option or a
// default has to be made here by hand as well: cp1251 for --strings and 5.4 for --lua-version are
// set in ParseArguments. A doubled backslash prints as one.
const char HelpText[] =
    "Usage: vornelik-encode [--from ENC] [--to ENC] [--strings ENC] [--decode] [-o FILE] [FILE...]\n"
    "       vornelik-encode --lua [--from ENC] [--to ENC] [--strings ENC]\n"
    "                       [--decode | --check [--format FMT]] [--in-place | -o FILE] [FILE|DIR...]\n"
    "                       [--lua-version 5.1|5.2|5.3|5.4|luajit]\n"
    "       vornelik-encode --repair [--lua] [--to ENC]\n"
    "                       [--check [--format FMT] | --in-place | -o FILE] [FILE|DIR...]\n"
    "       vornelik-encode --lsp\n"
    "Writes each FILE (none, or -, means standard input) as a Lua string\n"
    "literal's contents: the Russian letters as \\192..\\255, other bytes outside\n"
    "the copied set as three-digit escapes of their windows-1251 value.\n"
    "Each FILE is converted on its own, the results one after another.\n"
    "\n"
    "With --lua, each FILE is a Lua script: inside its string literals every\n"
    "character that is not printable ASCII becomes three-digit escapes of its\n"
    "bytes; code and comments are kept as written, and every line keeps its\n"
    "number. A long-bracket string that needs escapes becomes a quoted one.\n"
    "A literal whose last line ends in the comment '-- vornelik: keep', or that\n"
    "stands between lines '-- vornelik: keep begin' and '-- vornelik: keep end',\n"
    "is left as written in every mode.\n"
    "A DIR means every *.lua file below it, in sorted order, symbolic links\n"
    "not followed. More than one script needs --in-place or --check.\n"
    "\n"
    "  --from ENC     encoding of the input: auto (default), utf-8 or cp1251\n"
    "                 (windows-1251); auto reads each input as UTF-8 if it is\n"
    "                 valid UTF-8 and as windows-1251 otherwise, a FILE judged\n"
    "                 whole, standard input or a pipe by its first character\n"
    "                 beyond ASCII\n"
    "  --to ENC       encoding of the output; defaults to the input's\n"
    "  --strings ENC  encoding that Lua strings hold when the script runs:\n"
    "                 cp1251 (default) or utf-8; escapes are of its bytes\n"
    "  --decode       turn escapes back instead: in text mode \\0..\\255 into\n"
    "                 bytes; with --lua, escapes of non-ASCII bytes that make a\n"
    "                 character into that character\n"
    "  --lua          work on Lua scripts, as above\n"
    "  --lua-version VER  with --lua: the Lua that runs the scripts, which decides\n"
    "                 how their escapes read: 5.1, 5.2, 5.3, 5.4 (default) or\n"
    "                 luajit; 5.1 reads \\x, \\z and \\u{} as text, and a check\n"
    "                 tells each such escape\n"
    "  --check        with --lua: write nothing; list every finding, as the\n"
    "                 language server shows them (each string literal that\n"
    "                 encoding would change, each other problem and fault), as\n"
    "                 FILE:LINE:COLUMN: warning: message [code] (or error:) on\n"
    "                 standard output, and a count of them on standard error\n"
    "  --format FMT   with --check: write the findings as text (default), json\n"
    "                 (one array), github (GitHub Actions' workflow commands)\n"
    "                 or sarif (SARIF 2.1.0, for code scanning)\n"
    "  --in-place     with --lua: replace each FILE whose content changes,\n"
    "                 keeping its permissions\n"
    "  --repair       put back what editors broke: each run of text beyond\n"
    "                 ASCII (with --lua, in strings and comments; code is\n"
    "                 kept) is judged by its own bytes as windows-1251, UTF-8,\n"
    "                 UTF-8 read as windows-1251 and saved once or more, or\n"
    "                 U+FFFD left where text was lost, and the whole is\n"
    "                 written in one encoding, --to or that of most runs;\n"
    "                 lost text and runs that read both ways are reported on\n"
    "                 standard error and left; with --check, list each repair\n"
    "                 as mixed-encoding, double-encoding, replaced-text or\n"
    "                 ambiguous-encoding, in a --format as --lua --check\n"
    "                 does; also with --in-place\n"
    "  -o FILE        write to FILE, replaced only when everything succeeded\n"
    "  --verbose      say on standard error which encoding each input was\n"
    "                 read as, where --from auto judged it\n"
    "  --config FILE  with --lua: the settings of the project file FILE for\n"
    "                 every script, instead of each one's nearest\n"
    "  --no-config    with --lua: read no project file\n"
    "  --lsp          be a language server for editors, on standard input and\n"
    "                 output, with the rules of --lua (--stdio and\n"
    "                 --clientProcessId=N, which language clients add, are\n"
    "                 taken and change nothing)\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "ENC is utf-8 or cp1251, the latter also named windows-1251, in any case of\n"
    "letters; utf-8 and windows-1251 may be written without the hyphen.\n"
    "\n"
    "With --lua, each script takes the settings of the nearest vornelik.toml\n"
    "or .vornelik.toml in its folder or above (standard input: the current\n"
    "folder's), one folder holding only one of them: the keys strings, from and\n"
    "lua-version, as the options, and exclude, gitignore-style patterns of what\n"
    "a walk through a DIR leaves out (a FILE named is never left out). An\n"
    "option given wins over its key. A bad file is an error that names\n"
    "FILE:LINE: and the key, before any script is touched.\n"
    "\n"
    "Every escape has three digits, so a digit written after one stays a digit.\n"
    "Errors name the place as FILE:LINE:COLUMN, with <stdin> for standard\n"
    "input; columns count characters from 1. Lines end at LF, and with --lua\n"
    "also at CR, CR LF and LF CR, as Lua counts them. Where --from auto judged\n"
    "the input, an error also says what it was read as. Output to standard\n"
    "output is streamed, so after an error it may hold the part that came\n"
    "before it; a FILE given with -o or --in-place is left as it was.\n"
    "Exit status: 0 success, 1 conversion or file error (with --check: any\n"
    "problem found), 2 usage error or a bad project file.\n";

namespace {

// The choices are only text for the error message; --from passes its own list because it takes
// auto too.
codepage::Encoding ParseEncoding(std::string_view name, const char* choices = "utf-8, cp1251 or windows-1251") {
    if (const auto encoding = codepage::EncodingNamed(name)) return *encoding;
    throw UsageError{"unknown encoding '" + std::string(name) + "' (use " + choices + ")"};
}

luasource::LuaVersion ParseLuaVersion(std::string_view name) {
    if (const auto version = luasource::LuaVersionNamed(name)) return *version;
    throw UsageError{"unknown Lua version '" + std::string(name) + "' (use 5.1, 5.2, 5.3, 5.4 or luajit)"};
}

// "auto" in any case of letters, as the encodings' names are taken.
bool IsAuto(std::string_view name) { return codepage::SameLetters(name, "auto"); }

// Nothing for auto: each input is judged.
std::optional<codepage::Encoding> ParseInputEncoding(std::string_view name) {
    // Auto is caught before ParseEncoding, which can only return an encoding or throw. The empty
    // result is also what ParseArguments starts from, so in '--from cp1251 --from auto' the second
    // option takes the first one back.
    if (IsAuto(name)) return std::nullopt;
    return ParseEncoding(name, "auto, utf-8, cp1251 or windows-1251");
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string> OptionValue(std::string_view name, const std::vector<std::string>& args, std::size_t& i) {
    // An empty result means that the argument is some other option, and the caller goes on to the
    // next name. i moves only when the value is an argument of its own.
    const std::string_view arg = args[i];
    if (arg == name) {
        // The next argument is taken whatever it looks like: '-o --lua' names a file --lua and
        // does not turn Lua mode on.
        if (i + 1 >= args.size()) throw UsageError{"option '" + std::string(name) + "' needs a value"};
        return args[++i];
    }
    // In '--to=utf-8' the name has 4 characters, so the '=' is at index 4 and the value starts at
    // 5. The length is tested first to keep that index inside the argument. '--config=' gives an
    // empty string, not an empty optional, so callers that need a name test for it.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
        return std::string(arg.substr(name.size() + 1));
    // Only -o may have its value joined on: '-oout.lua' gives out.lua. '-o=out.lua' has already
    // been taken by the test above, without its '='.
    if (name == "-o" && arg.size() > 2 && arg.substr(0, 2) == "-o") return std::string(arg.substr(2));
    return std::nullopt;
}

// What language clients add to the server's command line: --stdio for the
// transport, and the process id of the client.
bool IsServerFlag(std::string_view arg) {
    // The prefix covers both '--clientProcessId=42' and the bare name with 42 after it; the number
    // itself is checked in ParseArguments.
    return arg == "--lsp" || arg == "--stdio" || arg.substr(0, std::string_view("--clientProcessId").size()) == "--clientProcessId";
}

// A flag records that an option was written, which its value cannot show: '--format text' sets the
// same format as no option at all, yet it still needs a check to go with it. Decode and Check also
// choose the mode once the combination has passed.
struct Flags {
    bool Decode = false;
    bool Check = false;
    bool Stdio = false;
    bool ClientProcess = false;
    bool Other = false;  // anything but --lsp and what language clients add
    bool Format = false;
    bool LuaVersion = false;
};

ReportFormat ParseReportFormat(std::string_view name) {
    if (const auto format = ReportFormatNamed(name)) return *format;
    throw UsageError{"unknown format '" + std::string(name) + "' (use text, json, github or sarif)"};
}

// --config FILE and --no-config; false for any other argument.
bool ReadProjectFileOption(const std::vector<std::string>& args, std::size_t& i, Arguments& parsed) {
    // The caller's branch for this method is empty, since parsed and i are already changed when
    // true comes back.
    if (args[i] == "--no-config") {
        parsed.NoConfig = true;
    } else if (auto path = OptionValue("--config", args, i)) {
        if (path->empty()) throw UsageError{"option '--config' needs a file name"};
        parsed.ConfigPath = *path;
    } else {
        return false;
    }
    return true;
}

// Run by both combination checks, since a repair with --lua takes these options too. The pair is
// refused first, so when --lua is missing only one of the two can be set, and the message names
// that one.
void CheckProjectFileOptions(const Arguments& parsed) {
    if (parsed.ConfigPath && parsed.NoConfig)
        throw UsageError{"options '--config' and '--no-config' cannot be used together"};
    if (!parsed.Lua && (parsed.ConfigPath || parsed.NoConfig))
        throw UsageError{std::string("option '") + (parsed.NoConfig ? "--no-config" : "--config") + "' needs --lua"};
}

// --repair judges each run of its input, with --lua or as plain text; it
// neither escapes nor decodes. Its check reports as --lua --check does.
void CheckRepairCombination(const Arguments& parsed, const Flags& flags, bool fromGiven) {
    // The first rule broken is the one told, so the order of the tests decides the message: given
    // --decode and --from cp1251, only --decode is named.
    if (flags.Decode) throw UsageError{"options '--repair' and '--decode' cannot be used together"};
    if (fromGiven) throw UsageError{"option '--repair' judges each run's encoding itself; it takes no '--from'"};
    // Here --check is enough without --lua, because a repair of plain text has findings to report
    // too.
    if (flags.Format && !flags.Check) throw UsageError{"option '--format' needs --check"};
    if (!parsed.Lua && flags.LuaVersion) throw UsageError{"option '--lua-version' needs --lua"};
    if (parsed.OutputPath && (parsed.InPlace || flags.Check))
        throw UsageError{std::string("option '-o' cannot be used with ") + (flags.Check ? "'--check'" : "'--in-place'")};
    CheckProjectFileOptions(parsed);
    for (const std::string& input : parsed.Inputs) {
        if (parsed.InPlace && input == "-") throw UsageError{"option '--in-place' needs files, not standard input"};
        // A folder counts as many even if it holds a single script, because nothing has been
        // walked yet. Without --lua only the number of inputs counts.
        const bool many = parsed.Inputs.size() > 1 || (parsed.Lua && input != "-" && IsDirectory(input));
        if (many && !parsed.InPlace && !flags.Check)
            throw UsageError{"more than one input to repair needs '--in-place' or '--check'"};
    }
}

// What the options allow together, said before any file is opened.
void CheckCombination(const Arguments& parsed, const Flags& flags) {
    // Other is judged from the arguments as written, so the '-' that ParseArguments adds to an
    // empty list does not count as a file. Once --lsp passes this test, no option refused below
    // can be set.
    if (parsed.Lsp && flags.Other) throw UsageError{"option '--lsp' takes no other options and no files"};
    if (flags.Stdio && !parsed.Lsp) throw UsageError{"option '--stdio' needs --lsp"};
    if (flags.ClientProcess && !parsed.Lsp) throw UsageError{"option '--clientProcessId' needs --lsp"};
    if (!parsed.Lua && flags.Check) throw UsageError{"option '--check' needs --lua"};
    if (!parsed.Lua && parsed.InPlace) throw UsageError{"option '--in-place' needs --lua"};
    // Only a check has findings to report; elsewhere a format would go unused, unnoticed.
    if (flags.Format && !(parsed.Lua && flags.Check)) throw UsageError{"option '--format' needs --lua --check"};
    if (!parsed.Lua && flags.LuaVersion) throw UsageError{"option '--lua-version' needs --lua"};
    if (flags.Decode && flags.Check) throw UsageError{"options '--decode' and '--check' cannot be used together"};
    if (parsed.OutputPath && (parsed.InPlace || flags.Check))
        throw UsageError{std::string("option '-o' cannot be used with ") + (flags.Check ? "'--check'" : "'--in-place'")};
    CheckProjectFileOptions(parsed);
    // Plain texts are converted one after another into the same output, so several are fine; the
    // rules below are for scripts.
    if (!parsed.Lua) return;
    for (const std::string& input : parsed.Inputs) {
        // '--lua --in-place' with no file is refused here too, as its list already holds the '-'
        // put in for standard input.
        if (parsed.InPlace && input == "-") throw UsageError{"option '--in-place' needs files, not standard input"};
        // '--lua a.lua b.lua' counts as many by number, and a lone folder by its kind; '--lua
        // a.lua' does not. Testing for '-' first keeps standard input from being looked up as a
        // folder.
        const bool many = parsed.Inputs.size() > 1 || (input != "-" && IsDirectory(input));
        if (many && !parsed.InPlace && !flags.Check)
            throw UsageError{"more than one script needs '--in-place' or '--check'"};
    }
}

}  // namespace

std::variant<Arguments, int> ParseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    Flags flags;
    // These stay empty until the loop ends, because the default of to is the final from, and
    // --from may come after --to.
    std::optional<codepage::Encoding> from, to, strings;
    // This default is not copied to Given, which would make it win over a project file's
    // lua-version key.
    luasource::LuaVersion version = luasource::LuaVersion::Lua54;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // In '--lsp --clientProcessId 42' the 42 is consumed as a value and never gets here, so
        // Other stays false; in '--lsp a.lua' it becomes true. After '--' even --lsp is a file
        // name and counts.
        flags.Other |= optionsEnded || !IsServerFlag(arg);
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            // After '--' a dash no longer marks an option, so '-- -o' reads a file called -o. An
            // empty argument is kept as an input too.
            parsed.Inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            // Ends the run before the combinations are checked: '--help --bogus' shows the text
            // and gives 0, while '--bogus --help' throws first.
            OpenStandardOutput()->Write(HelpText);
            return 0;
        } else if (arg == "--version") {
            OpenStandardOutput()->Write("vornelik-encode " VORNELIK_VERSION "\n");
            return 0;
        } else if (arg == "--decode") {
            flags.Decode = true;
        } else if (arg == "--lsp") {
            parsed.Lsp = true;
        } else if (arg == "--stdio") {
            flags.Stdio = true;
        } else if (auto process = OptionValue("--clientProcessId", args, i)) {
            // A language client's: the server ends with its input, which ends with the client.
            if (process->empty() || process->find_first_not_of("0123456789") != std::string::npos)
                throw UsageError{"option '--clientProcessId' needs a process id, not '" + *process + "'"};
            flags.ClientProcess = true;
        } else if (arg == "--lua") {
            parsed.Lua = true;
        } else if (arg == "--check") {
            flags.Check = true;
        } else if (arg == "--in-place") {
            parsed.InPlace = true;
        } else if (arg == "--repair") {
            parsed.Repair = true;
        } else if (arg == "--verbose") {
            parsed.Verbose = true;
        } else if (auto fromName = OptionValue("--from", args, i)) {
            from = ParseInputEncoding(*fromName);
            parsed.Given.From = from;
        } else if (auto toName = OptionValue("--to", args, i)) {
            to = ParseEncoding(*toName);
        } else if (auto stringsName = OptionValue("--strings", args, i)) {
            strings = ParseEncoding(*stringsName);
            parsed.Given.Strings = strings;
        } else if (auto formatName = OptionValue("--format", args, i)) {
            parsed.Format = ParseReportFormat(*formatName);
            flags.Format = true;
        } else if (auto versionName = OptionValue("--lua-version", args, i)) {
            version = ParseLuaVersion(*versionName);
            parsed.Given.Version = version;
            flags.LuaVersion = true;
        } else if (ReadProjectFileOption(args, i, parsed)) {
        } else if (auto path = OptionValue("-o", args, i)) {
            if (path->empty()) throw UsageError{"option '-o' needs a file name"};
            parsed.OutputPath = *path;
        } else {
            throw UsageError{"unknown option '" + arg + "'"};
        }
    }
    // Has to come before the checks, which look for '-' in the list.
    if (parsed.Inputs.empty()) parsed.Inputs.emplace_back("-");
    // With --lsp the other check runs even if --repair is given, because it refuses any option
    // beside --lsp.
    if (parsed.Repair && !parsed.Lsp) {
        CheckRepairCombination(parsed, flags, from.has_value());
    } else {
        CheckCombination(parsed, flags);
    }

    // These two keep their empty values, so that auto and an absent --to can still be told from a
    // choice when each input is read.
    parsed.From = from;
    parsed.To = to;
    // UTF-8 only holds the place for auto until an input's encoding is known. '--from cp1251'
    // alone makes all three encodings cp1251; '--to cp1251' alone makes them utf-8, cp1251 and
    // cp1251.
    const codepage::Encoding input = from.value_or(codepage::Encoding::Utf8);
    const codepage::Encodings encodings{
        .From = input, .To = to.value_or(input), .Strings = strings.value_or(codepage::Encoding::Cp1251)};
    parsed.Filter = {.Encodings = encodings, .Decode = flags.Decode};
    using luasource::ScriptMode;
    // Decode and Check have been refused together by now, so the order of these two tests changes
    // nothing.
    parsed.Script = {.Encodings = encodings,
                     .Mode = flags.Check ? ScriptMode::Check : flags.Decode ? ScriptMode::Decode : ScriptMode::Encode};
    // Set after the assignment above, which replaces the whole of Script and would otherwise undo
    // it.
    parsed.Script.Version = version;
    return parsed;
}

}  // namespace cli
