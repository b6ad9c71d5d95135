/*
 * Runs the built program through the shell, as a user would, and compares its exit status,
 * standard output and standard error with what is expected, mostly to the byte. Each test has a
 * folder of its own, which is the program's current folder, so the relative names in arguments and
 * messages stay the same wherever that folder lies. Short cases are rows of tables that pass
 * through one loop; cases that need several files, links or runs in a row have tests of their own.
 * Several inputs are padded to put a character, an escape or a comment across the end of a 64 KiB
 * read.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/ProgramUnderTest.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// What one run left behind. The status stays -1 where the command did not exit by itself, which
// matches no expected status.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test an empty folder and a way to run the program in it. Run may be called many times
// in one test: files that the test or the program made stay for the next run, while the three
// files used for the streams do not.
class CommandLine : public ::testing::Test {
protected:
    // Runs the filter in the test's own folder, with input on standard input.
    Result Run(const std::string& args, const std::string& input = "") {
        // Written even when input is empty, so the program then meets the end of its input at once
        // instead of waiting on the terminal of whoever runs the tests. The name is taken: a
        // test's own file called stdin, stdout or stderr would be overwritten.
        WriteFile(dir_ / "stdin", input);
        // The folder and the program are quoted, but args goes in bare so that the shell splits it
        // into words. The redirections follow the cd and therefore open their files in the test's
        // folder.
        const std::string command =
            "cd '" + dir_.string() + "' && '" + ProgramPath() + "' " + args + " <stdin >stdout 2>stderr";
        // The value is a wait status and not the exit code: on Linux an exit code of 2 arrives as
        // 512, so it has to be unpacked with the macros.
        const int raw = std::system(command.c_str());
        Result result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadFile(dir_ / "stdout");
        result.err = ReadFile(dir_ / "stderr");
        // Removed before returning, or Listing would show them among the files whose absence or
        // presence a test is about.
        fs::remove(dir_ / "stdin");
        fs::remove(dir_ / "stdout");
        fs::remove(dir_ / "stderr");
        return result;
    }

    // The names in the test's folder, sorted, so a test can see that nothing was left behind.
    std::vector<std::string> Listing() const {
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a fixed list.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must be declared before dir_: members are initialised in the order of declaration, and dir_
    // takes its value from this one.
    TemporaryFolder folder_{"vornelik-cli"};
    const fs::path dir_ = folder_.Path();
};

// One run with its input on standard input. Both outputs are compared whole, so an empty out or
// err means that nothing may be written there.
struct Row {
    const char* name;
    std::string args;
    std::string input;
    int status;
    std::string out;
    std::string err;
};

// The last line of the message for a fault in the options, which goes with status 2. It has to
// stand above Rows, whose messages are joined with it while the globals are being initialised in
// order.
const std::string Try = "Try 'vornelik-encode --help' for more information.\n";

// In the first row П is the byte CF in windows-1251 and so becomes \207, while CR and LF become
// \013\010, padded to three digits. With UTF-8 strings the same step works on UTF-8 bytes: Т is D0
// A2 and gives \208\162. № stays a character in windows-1251 strings, but is escaped in UTF-8
// ones. A fault in the text gives status 1; a warning while converting leaves it 0, and a finding
// of a check makes it 1. Rows that refuse options name files that do not exist, so they also show
// that the options are judged first.
const Row Rows[] = {
    {"default UTF-8", "", "Привет, world!\r\n", 0, "\\207\\240\\232\\226\\229\\242, world!\\013\\010", ""},
    {"LF alone", "-", "я\n", 0, "\\255\\010", ""},
    {"windows-1251", "--from cp1251", "\xB9\xC0\t", 0, "\xB9\\192\\009", ""},
    {"alias, any case, to UTF-8", "--from=Windows-1251 --to utf-8", "\xB9\xC0", 0, "№\\192", ""},
    {"names without the hyphen", "--from UTF8 --to windows1251", "№я", 0, "\xB9\\255", ""},
    {"utf8 strings", "--strings=utf8", "Т", 0, "\\208\\162", ""},
    {"auto in capitals", "--from AUTO", "я", 0, "\\255", ""},
    {"UTF-8 to windows-1251", "--to cp1251", "№я", 0, "\xB9\\255", ""},
    {"decode", "--decode", "\\207\\240\\013\\010 №\\256", 0, "Пр\r\n №\\256", ""},
    {"decode windows-1251 to UTF-8", "--decode --from cp1251 --to utf-8", "\\168\\152", 0, "Ё\u0098", ""},
    {"version", "--version", "", 0, "vornelik-encode " VORNELIK_VERSION "\n", ""},
    {"invalid UTF-8", "--from utf-8", "ab\n\xC3(", 1, "",
     "vornelik-encode: <stdin>:2:1: invalid UTF-8 sequence C3 28 (if the text is windows-1251, give --from cp1251)\n"},
    {"no windows-1251 form", "", "ж中", 1, "",
     "vornelik-encode: <stdin>:1:2: '中' (U+4E2D) has no windows-1251 form (read as UTF-8)\n"},
    {"no windows-1251 form in windows-1251 output", "--to cp1251", "ж中", 1, "",
     "vornelik-encode: <stdin>:1:2: U+4E2D has no windows-1251 form (read as UTF-8)\n"},
    {"missing file", "missing.txt", "", 1, "", "vornelik-encode: missing.txt: No such file or directory\n"},
    {"unknown option", "--bogus", "", 2, "", "vornelik-encode: unknown option '--bogus'\n" + Try},
    {"unknown encoding", "--to koi8-r", "", 2, "",
     "vornelik-encode: unknown encoding 'koi8-r' (use utf-8, cp1251 or windows-1251)\n" + Try},
    {"missing value", "--from", "", 2, "", "vornelik-encode: option '--from' needs a value\n" + Try},
    {"missing output name", "-o", "", 2, "", "vornelik-encode: option '-o' needs a value\n" + Try},
    // Strings that hold UTF-8
    {"UTF-8 strings", "--strings utf-8", "Т№_\n", 0, "\\208\\162\\226\\132\\150\\095\\010", ""},
    {"UTF-8 strings from windows-1251", "--from cp1251 --strings utf-8", "\xD2\xB9", 0,
     "\\208\\162\\226\\132\\150", ""},
    {"decode UTF-8 strings", "--decode --strings utf-8", "\\208\\162\\033", 0, "Т!", ""},
    {"decode UTF-8 strings to windows-1251", "--decode --strings=utf-8 --to cp1251", "\\208\\162", 0, "\xD2", ""},
    // Lua scripts
    {"lua", "--lua", "x = 'я' -- я\n", 0, "x = '\\255' -- я\n", ""},
    {"lua decode", "--lua --decode", "x = '\\255'", 0, "x = 'я'", ""},
    {"lua warning", "--lua", "ф = 1", 0, "ф = 1",
     "vornelik-encode: <stdin>:1:1: warning: non-ASCII character 'ф' (U+0444) outside strings and comments\n"},
    {"lua fault", "--lua", "x = 'я\n'", 1, "", "vornelik-encode: <stdin>:1:5: unfinished string (read as UTF-8)\n"},
    // A literal to escape is told where it starts, by its first character to escape.
    {"lua check", "--lua --check", "x = 'ab я'\n", 1,
     "<stdin>:1:5: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n",
     "1 warning in 1 of 1 script\n"},
    {"lua check passes", "--lua --check", "x = '\\255'\n", 0, "", "no warnings or errors in 1 script\n"},
    // A kept literal's bytes go out as read, though the rest is transcoded; a keep comment follows its literal.
    {"lua keep", "--lua --to cp1251", "x = 'я' -- vornelik: keep я\ny = 'я' -- vornelik: keep\n", 0,
     "x = '\\255' -- vornelik: keep \xFF\ny = '\xD1\x8F' -- vornelik: keep\n", ""},
    {"lua keep checked", "--lua --check", "x = 'я' -- vornelik: keep\n-- vornelik: keep end\n", 1,
     "<stdin>:2:1: warning: '-- vornelik: keep end' without its begin [unmatched-keep]\n", "1 warning in 1 of 1 script\n"},
    {"check needs lua", "--check", "", 2, "", "vornelik-encode: option '--check' needs --lua\n" + Try},
    {"in place needs lua", "--in-place a", "", 2, "", "vornelik-encode: option '--in-place' needs --lua\n" + Try},
    {"in place needs files", "--lua --in-place", "", 2, "",
     "vornelik-encode: option '--in-place' needs files, not standard input\n" + Try},
    {"decode or check", "--lua --decode --check", "", 2, "",
     "vornelik-encode: options '--decode' and '--check' cannot be used together\n" + Try},
    {"output with check", "--lua --check -o x", "", 2, "", "vornelik-encode: option '-o' cannot be used with '--check'\n" + Try},
    {"format needs a check", "--lua --format json", "", 2, "", "vornelik-encode: option '--format' needs --lua --check\n" + Try},
    {"format needs Lua", "--check --format=json", "", 2, "", "vornelik-encode: option '--check' needs --lua\n" + Try},
    {"format in text mode", "--format text", "", 2, "", "vornelik-encode: option '--format' needs --lua --check\n" + Try},
    {"unknown format", "--lua --check --format xml", "", 2, "",
     "vornelik-encode: unknown format 'xml' (use text, json, github or sarif)\n" + Try},
    {"format in capitals", "--lua --check --format=JSON", "x = 1\n", 0, "[]\n", "no warnings or errors in 1 script\n"},
    {"two scripts to one output", "--lua a b", "", 2, "",
     "vornelik-encode: more than one script needs '--in-place' or '--check'\n" + Try},
    // The host's Lua: 5.1 reads \x as text, so decoding keeps it and a check tells it.
    {"lua 5.1 decode keeps hex", "--lua --decode --lua-version 5.1", "x = \"\\207\\xCF\\xF0\\xE8\" .. '\\207'", 0,
     "x = \"\\207\\xCF\\xF0\\xE8\" .. 'П'", ""},
    {"lua 5.4 decode reads hex", "--lua --decode", "x = \"\\xCF\\xF0\\xE8\"", 0, "x = \"При\"", ""},
    {"lua 5.1 check", "--lua --check --lua-version=5.1", "x = \"\\xCF\"", 1,
     "<stdin>:1:6: warning: Lua 5.1 reads \\xCF as the text xCF [unknown-escape]\n", "1 warning in 1 of 1 script\n"},
    {"lua 5.1 escape keeps hex", "--lua --lua-version 5.1", "x = \"я\\x41\"", 0, "x = \"\\255\\x41\"",
     "vornelik-encode: <stdin>:1:7: warning: Lua 5.1 reads \\x41 as the text x41\n"},
    {"LuaJIT in capitals reads hex", "--lua --check --lua-version LuaJIT", "x = \"\\xCF\"", 0, "",
     "no warnings or errors in 1 script\n"},
    {"unknown Lua version", "--lua --lua-version 5.5", "", 2, "",
     "vornelik-encode: unknown Lua version '5.5' (use 5.1, 5.2, 5.3, 5.4 or luajit)\n" + Try},
    {"Lua version needs lua", "--lua-version 5.1", "", 2, "", "vornelik-encode: option '--lua-version' needs --lua\n" + Try},
    {"Lua version needs a value", "--lua --lua-version", "", 2, "",
     "vornelik-encode: option '--lua-version' needs a value\n" + Try},
    // The language server: framed JSON on standard output, nothing else.
    {"language server", "--lsp",
     "Content-Length: 44\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\"}"
     "Content-Length: 33\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}",
     1, "Content-Length: 94\r\n\r\n{\"error\":{\"code\":-32002,\"message\":\"the server is not initialized yet\"},\"id\":1,\"jsonrpc\":\"2.0\"}", ""},
    {"language server, --stdio taken, input ended", "--lsp --stdio", "", 1, "", ""},
    // What language clients add: the transport and the client's process id, in either spelling.
    {"language server, a client's options taken", "--lsp --stdio --clientProcessId=4242", "", 1, "", ""},
    {"language server, the process id apart", "--clientProcessId 4242 --lsp", "", 1, "", ""},
    {"a process id is a number", "--lsp --clientProcessId=me", "", 2, "",
     "vornelik-encode: option '--clientProcessId' needs a process id, not 'me'\n" + Try},
    {"--clientProcessId needs --lsp", "--clientProcessId=4242", "", 2, "",
     "vornelik-encode: option '--clientProcessId' needs --lsp\n" + Try},
    {"language server with a file", "--lsp a.lua", "", 2, "",
     "vornelik-encode: option '--lsp' takes no other options and no files\n" + Try},
    {"--stdio needs --lsp", "--stdio", "", 2, "", "vornelik-encode: option '--stdio' needs --lsp\n" + Try},
};

// Replacing a symbolic link would leave the file it points to as it was: both ways of writing in place refuse it.
TEST_F(CommandLine, InPlaceRefusesASymbolicLink) {
    // The letter would be escaped by a run that followed the link, so unchanged contents show that
    // the refusal came before any writing.
    WriteFile(dir_ / "real.lua", "x = 'я'\n");
    // The target is relative to the link's own folder, not to the current folder of the test
    // program.
    fs::create_symlink("real.lua", dir_ / "link.lua");
    // The second set adds --repair, the other way of writing in place; both have to give the same
    // message and status.
    for (const char* args : {"--lua --in-place link.lua", "--repair --lua --in-place link.lua"}) {
        SCOPED_TRACE(args);
        const Result result = Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "vornelik-encode: link.lua: is a symbolic link; give the file it points to\n");
        // Read again after each run, so the message alone is not enough to pass.
        EXPECT_EQ(ReadFile(dir_ / "real.lua"), "x = 'я'\n");
    }
}

}  // namespace

// Goes through the table in one folder, which is empty at the start of each row because Run
// removes its own files. "missing.txt" relies on that. The checks are EXPECT, so one failing row
// does not hide those after it, and the trace tells which row it was.
TEST_F(CommandLine, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        const Result result = Run(row.args, row.input);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
    }
}

// Without --from each input is judged: a file whole, standard input by its
// first character beyond ASCII. "В«" in windows-1251 (C2 AB) happens to be
// well-formed UTF-8, the guillemet; the text after it is not.
TEST_F(CommandLine, InputsReadAsWhatTheyAre) {
    // A case that can give its input in either way, since a file and standard input are judged by
    // different rules and may end differently for the same bytes.
    struct Judged {
        const char* name;
        std::string args;  // "in" names the input as a file; otherwise it comes on standard input
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    // C2 AB reads as «, but EF opens a three-byte sequence and F3 cannot continue it. A file is
    // looked at whole, is found not to be UTF-8 and is taken as windows-1251. Standard input is
    // settled as UTF-8 at C2 AB and fails at EF: five characters of ASCII and the « stand before
    // it, hence column 7 in the message.
    const std::string firstLettersUtf8 = "x = '\xC2\xAB\xEF\xF3\xF2\xE8\xBB'";
    // The same seven bytes in decimal: C2 is 194, AB 171, EF 239, F3 243, F2 242, E8 232 and BB
    // 187. It is what both the right guess and an explicit --from cp1251 must give.
    const std::string escaped = "x = '\\194\\171\\239\\243\\242\\232\\187'";
    // Several rows expect output beside status 1: "x = " had gone out before the literal with the
    // fault. Rows without --to show that the judged encoding also rules the output: a comment's FF
    // stays FF, while --to utf-8 turns it into я. With --verbose the judgement is told on standard
    // error, and pure ASCII is told as UTF-8.
    const Judged rows[] = {
        {"ASCII file", "--lua --verbose in", "x = 'a'\n", 0, "x = 'a'\n", "in: read as UTF-8\n"},
        {"ASCII stream", "--decode --verbose", "a\\065", 0, "aA", "<stdin>: read as UTF-8\n"},
        {"UTF-8 file", "--lua in", "x = 'я' -- я", 0, "x = '\\255' -- я", ""},
        {"UTF-8 text", "in", "Привет №", 0, "\\207\\240\\232\\226\\229\\242 №", ""},
        {"windows-1251 file", "--lua --verbose in", "x = '\xFF' -- \xFF", 0, "x = '\\255' -- \xFF",
         "in: read as windows-1251\n"},
        {"windows-1251 text keeps its No", "in", "\xCF\xF0\xE8 \xB9", 0, "\\207\\240\\232 \xB9", ""},
        {"windows-1251 to UTF-8", "--lua --to utf-8 in", "-- \xFF", 0, "-- я", ""},
        {"windows-1251 decoded", "--lua --decode in", "x = '\\255' -- \xFF", 0, "x = '\xFF' -- \xFF", ""},
        // Its findings are told in UTF-8 all the same, as every message is.
        {"windows-1251 checked", "--lua --check in", "\xFF = '\xFF'", 1,
         "in:1:1: warning: non-ASCII character 'я' (U+044F) outside strings and comments [code-non-ascii]\n"
         "in:1:5: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n",
         "2 warnings in 1 of 1 script\n"},
        {"windows-1251 fault checked", "--lua --check in", "x = '\xFF\\\xFF'", 1,
         "in:1:7: error: invalid escape sequence: '\\' before 'я' (U+044F) [syntax]\n", "1 error in 1 of 1 script\n"},
        {"windows-1251 warning told in UTF-8", "--lua in", "\xE6 = '\xFF'", 0, "\xE6 = '\\255'",
         "vornelik-encode: in:1:1: warning: non-ASCII character 'ж' (U+0436) outside strings and comments\n"},
        {"windows-1251 fault names the guess", "--lua in", "x = '\xFF", 1, "x = ",
         "vornelik-encode: in:1:5: unfinished string (read as windows-1251)\n"},
        // A literal's line is held until its keep comment may have come, so
        // what goes out before a fault stops at the first literal of its line.
        {"a kept file's fault", "--lua in", "x = '\xFF' -- vornelik: keep\ny = '\xFF", 1, "x = '\xFF' -- vornelik: keep\ny = ",
         "vornelik-encode: in:2:5: unfinished string (read as windows-1251)\n"},
        {"windows-1251 stream", "--lua --verbose", "x = '\xFF'", 0, "x = '\\255'", "<stdin>: read as windows-1251\n"},
        {"first letters like UTF-8, in a file", "--lua --verbose in", firstLettersUtf8, 0, escaped,
         "in: read as windows-1251\n"},
        {"first letters like UTF-8, on standard input", "--lua", firstLettersUtf8, 1, "x = ",
         "vornelik-encode: <stdin>:1:7: invalid UTF-8 sequence EF F3, though its first character beyond ASCII, "
         "'«' (U+00AB), was UTF-8; if the text is windows-1251, give --from cp1251\n"},
        {"the same, told", "--lua --from cp1251", firstLettersUtf8, 0, escaped, ""},
        {"the same, in text mode", "", "\xC2\xAB\xEF\xF3", 1, "",
         "vornelik-encode: <stdin>:1:2: invalid UTF-8 sequence EF F3, though its first character beyond ASCII, "
         "'«' (U+00AB), was UTF-8; if the text is windows-1251, give --from cp1251\n"},
        // What was written as UTF-8 before the guess keeps the output UTF-8.
        {"decoded before the first letter", "--decode", "\\255 \xFF", 0, "я я", ""},
        {"auto named", "--from AUTO --to cp1251 in", "я", 0, "\\255", ""},
        {"unknown input encoding", "--from koi8-r", "", 2, "",
         "vornelik-encode: unknown encoding 'koi8-r' (use auto, utf-8, cp1251 or windows-1251)\n" + Try},
        {"auto is for input only", "--to auto", "", 2, "",
         "vornelik-encode: unknown encoding 'auto' (use utf-8, cp1251 or windows-1251)\n" + Try},
    };
    for (const Judged& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the end of the text is looked at, so a new row for standard input must not have
        // arguments that end in these two letters.
        const bool file = row.args.ends_with("in");
        // The file stays in the folder for later rows. Those that read standard input do not name
        // it, and those that do name it write it anew first.
        if (file) WriteFile(dir_ / "in", row.input);
        // A file row gets an empty standard input, so its expected output can have come only from
        // the file.
        const Result result = Run(row.args, file ? "" : row.input);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
    }
}

// Each script of a folder is judged on its own and stays in its own encoding.
TEST_F(CommandLine, MixedFolderKeepsEachEncoding) {
    // Three scripts, one for each case: я as D1 8F in UTF-8, я as FF in windows-1251, and ASCII
    // alone. The letter stands both in a literal and in a comment, because only the literal is to
    // change.
    fs::create_directories(dir_ / "scripts");
    WriteFile(dir_ / "scripts" / "a.lua", "x = 'я' -- я\n");
    WriteFile(dir_ / "scripts" / "b.lua", "x = '\xFF' -- \xFF\n");
    WriteFile(dir_ / "scripts" / "c.lua", "x = 1\n");

    // Standard output holds the findings alone; the encodings told by --verbose and the summary go
    // to standard error. Both scripts give the same message, though their bytes differ.
    const Result check = Run("--lua --check --verbose scripts");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out,
              "scripts/a.lua:1:5: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n"
              "scripts/b.lua:1:5: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n");
    // The summary counts scripts with findings against scripts looked at: a.lua and b.lua have one
    // warning each, c.lua has none, hence 2 of 3.
    EXPECT_EQ(check.err, "scripts/a.lua: read as UTF-8\nscripts/b.lua: read as windows-1251\nscripts/c.lua: read as UTF-8\n"
                         "2 warnings in 2 of 3 scripts\n");

    // Both literals become \255, as the escape is the windows-1251 byte whatever the script's
    // encoding. The comments keep their own bytes.
    const Result result = Run("--lua --in-place scripts");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "a.lua"), "x = '\\255' -- я\n");
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "b.lua"), "x = '\\255' -- \xFF\n");

    // Decoding brings back the first contents. After the escaping the literals are plain ASCII, so
    // the letter in the comment is all that still tells the two encodings apart; without it b.lua
    // would be read as UTF-8 and its literal written as UTF-8.
    EXPECT_EQ(Run("--lua --decode --in-place scripts").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "a.lua"), "x = 'я' -- я\n");
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "b.lua"), "x = '\xFF' -- \xFF\n");
}

// Help that was asked for is a result and not a fault: status 0 and standard output, where it can
// be piped.
TEST_F(CommandLine, HelpGoesToStandardOutput) {
    const Result result = Run("--help");
    EXPECT_EQ(result.status, 0);
    // Searching backward from position 0 can match only at the very start, so this asks whether
    // the text begins with these lines. What follows them is left free to change.
    EXPECT_EQ(result.out.rfind("Usage: vornelik-encode [--from ENC] [--to ENC] [--strings ENC] [--decode] [-o FILE] [FILE...]\n"
                               "       vornelik-encode --lua ",
                               0),
              0u);
    EXPECT_NE(result.out.find("<stdin>"), std::string::npos);
}

// The lone "-" among the arguments stands for standard input, whose content here happens to be a
// hyphen too. The files hold the Cyrillic letters а and б, which are 224 and 225, so the output
// shows all three inputs in the order they were named.
TEST_F(CommandLine, FilesInOrderWithStandardInputBetween) {
    WriteFile(dir_ / "a", "а");
    WriteFile(dir_ / "b", "б");
    const Result result = Run("a - b", "-");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\\224-\\225");
}

// 64 KiB is the filter's read size; each row puts something across it.
TEST_F(CommandLine, ReadsSplitInsideCharactersAndEscapes) {
    // One byte short of 64 KiB. Whatever follows it has its first byte as the last of the first
    // read and the rest in the second.
    const std::string pad(65535, 'a');
    // Status is not a field: a row with an empty err expects 0, the others 1.
    struct Split {
        const char* name;
        std::string args;
        std::string input;
        std::string out;
        std::string err;
    };
    // я is two bytes and is cut between them; CR is parted from its LF. The escape's pad is one
    // shorter, so the read ends after "\1" and "92" comes next. In the two Lua rows the quote or
    // bracket is in the first read and the letter in the second, and the long string's inner "]]"
    // must not close it. In the last row 65535 letters precede C3, hence column 65536.
    const Split splits[] = {
        {"letter", "", pad + "я", pad + "\\255", ""},
        {"CR LF", "", pad + "\r\n", pad + "\\013\\010", ""},
        {"escape", "--decode", pad.substr(1) + "\\192", pad.substr(1) + "А", ""},
        {"lua short string", "--lua", "x='" + pad + "я'", "x='" + pad + "\\255'", ""},
        {"lua long string", "--lua", "x=[==[" + pad + "]]я]==]", "x=\"" + pad + "]]\\255\"", ""},
        // What went out before the fault stays out; only -o can take it back.
        {"fault after the cut", "--from utf-8", pad + "\xC3(", "",
         "vornelik-encode: <stdin>:1:65536: invalid UTF-8 sequence C3 28 (if the text is windows-1251, give --from cp1251)\n"},
    };
    for (const Split& split : splits) {
        SCOPED_TRACE(split.name);
        const Result result = Run(split.args, split.input);
        EXPECT_EQ(result.err, split.err);
        EXPECT_EQ(result.status, split.err.empty() ? 0 : 1);
        // Where a fault is expected the output is not compared, as part of it may have gone out
        // before the fault.
        if (split.err.empty()) {
            // EXPECT_TRUE and a size, since EXPECT_EQ would print two texts of 64 KiB on failure.
            EXPECT_TRUE(result.out == split.out) << "output differs, " << result.out.size() << " bytes";
        }
    }
}

// A check tells what the editor shows, also where the streaming check sees
// nothing: an escape too large for a byte or refused, a U+FFFD or misread text in a comment, each whether
// the script is a file (read again) or a stream (kept), and cut where a read ends.
TEST_F(CommandLine, CheckFindsWhatAScriptHoldsBeyondItsLiterals) {
    // Two hyphens, 65529 letters and a line feed make 65532 bytes. In x='\300' on the next line
    // three bytes come before the backslash, which is then byte 65536, the last of the first read.
    // After "--" the three bytes of U+FFFD are cut before their last one, and "-- vornelik" is cut
    // after its v.
    const std::string pad = "--" + std::string(65529, 'a') + "\n";  // the next line's backslash ends the first read
    // The name is left out of found because the same findings are expected for in.lua and for
    // <stdin>.
    struct Checked {
        const char* name;
        std::string input;
        std::string found;  // after "NAME:"
        std::string summary;
    };
    const std::string error = "1 error in 1 of 1 script\n", warning = "1 warning in 1 of 1 script\n";
    // Without its place, which each row puts in front: the column depends on what precedes the
    // character.
    const std::string replaced =
        "error: U+FFFD: the editor could not read the file in the encoding it chose; reopen it in its own (windows-1251?) "
        "[wrong-encoding]\n";
    const Checked rows[] = {
        {"an escape too large", "x = '\\300'", "1:6: error: decimal escape too large [syntax]\n", error},
        {"the same across a read", pad + "x='\\300'", "2:4: error: decimal escape too large [syntax]\n", error},
        {"U+FFFD in a comment", "x = 1 -- \uFFFD", "1:10: " + replaced, error},
        {"U+FFFD in a comment across a read", pad + "--\uFFFD", "2:3: " + replaced, error},
        {"a keep end alone", "x = 1\n-- vornelik: keep end",
         "2:1: warning: '-- vornelik: keep end' without its begin [unmatched-keep]\n", warning},
        {"the same across a read", pad + "-- vornelik: keep end",
         "2:1: warning: '-- vornelik: keep end' without its begin [unmatched-keep]\n", warning},
        {"an escape the host refuses", "x = '\\q'", "1:6: error: Lua 5.4 refuses \\q: invalid escape sequence [syntax]\n", error},
        {"the same across a read", pad + "x='\\q'", "2:4: error: Lua 5.4 refuses \\q: invalid escape sequence [syntax]\n", error},
        {"a misread comment", "x = 1 -- РџСЂРёРІРµС‚",
         "1:10: warning: UTF-8 read as windows-1251 and saved once: \"РџСЂРёРІРµС‚\" is \"Привет\" [double-encoding]\n", warning},
        {"the same across a read", pad + "--РџСЂРёРІРµС‚",
         "2:3: warning: UTF-8 read as windows-1251 and saved once: \"РџСЂРёРІРµС‚\" is \"Привет\" [double-encoding]\n", warning},
        {"a comment in Russian", pad + "-- Привет, Сергей! «Сбер» Ёж", "", "no warnings or errors in 1 script\n"},
        {"a clean script", pad + "x = '\\255' -- \\300", "", "no warnings or errors in 1 script\n"},
    };
    for (const Checked& row : rows) {
        SCOPED_TRACE(row.name);
        // Written under one name for each row, replacing the script of the row before.
        WriteFile(dir_ / "in.lua", row.input);
        const Result file = Run("--lua --check in.lua");
        EXPECT_EQ(file.out, row.found.empty() ? "" : "in.lua:" + row.found);
        EXPECT_EQ(file.status, row.found.empty() ? 0 : 1);
        // The same bytes as a stream, which cannot be opened a second time. It has to give the
        // same findings as the file, with only the name changed.
        const Result stream = Run("--lua --check", row.input);
        EXPECT_EQ(stream.out, row.found.empty() ? "" : "<stdin>:" + row.found);
        EXPECT_EQ(stream.err, row.summary);
    }
}

// A file is looked through for keep comments before it is rewritten, in
// reads of 64 KB: words cut by a read are found all the same.
TEST_F(CommandLine, KeepCommentCutByARead) {
    // The words start at byte 12 of this line, counted from 0: x = 'я' takes eight bytes, as я is
    // two, and a space, two hyphens and a space follow.
    const std::string line = "x = 'я' -- vornelik: keep\n";
    // The pad comes to 65536 - 15 = 65521 bytes. With the 12 above, the words start at 65533, so
    // "vor" ends the first read and "nelik: keep" opens the second.
    const std::string pad = "--" + std::string(65536 - 2 - 1 - 15, 'a') + "\n";
    WriteFile(dir_ / "in.lua", pad + line);
    const std::size_t words = (pad + line).find("vornelik: keep");
    // Guards the sums above: if the line or the pad is edited so that the cut misses the words,
    // the test stops here rather than passing without testing anything. The 14 is the length of
    // the words.
    ASSERT_TRUE(words < 65536 && words + 14 > 65536) << "the words straddle the first read's end";
    const Result result = Run("--lua --to cp1251 in.lua");
    EXPECT_EQ(result.status, 0);
    // Had the comment been missed, the literal would have become '\255'. The rest of the script is
    // ASCII, which --to cp1251 leaves as it is, so the whole output must equal the input.
    EXPECT_TRUE(result.out == pad + line) << "the kept literal was rewritten";
}

// Follows one output file through success and failure. The steps build on each other: the failing
// runs must find the content that the last good run left.
TEST_F(CommandLine, OutputFileIsWrittenWholeOrNotAtAll) {
    // A new file, then the same file replaced.
    EXPECT_EQ(Run("-o out.txt", "я").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\255");
    // The option's value joined to its letter, and a different letter as input, so that the
    // replacement can be seen: 224 in place of 255.
    EXPECT_EQ(Run("-oout.txt", "а").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\224");

    // Failures late in the input keep the old content and leave nothing beside it.
    const std::string late = std::string(200000, 'x') + "\xFF";
    // The bad byte comes after 200000 others, beyond three reads of 64 KiB, when much has already
    // been converted. --from utf-8 is needed: left to judge, the program would take a lone FF for
    // windows-1251 and succeed.
    EXPECT_EQ(Run("--from utf-8 -o out.txt", late).status, 1);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\224");
    WriteFile(dir_ / "good", "good");
    // The first input is readable and only the second fails, so a file written as the inputs come
    // would now hold "good".
    EXPECT_EQ(Run("-o out.txt good missing", "").status, 1);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\224");
    // Besides the contents, no partly written file may stay in the folder under another name.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"good", "out.txt"}));

    // No new file when the first run already fails.
    EXPECT_EQ(Run("--from utf-8 -o new.txt", "\xFF").status, 1);
    // A failure must not leave an empty or partial file where there was none.
    EXPECT_FALSE(fs::exists(dir_ / "new.txt"));

    // The input may be the output: it is read before it is replaced.
    WriteFile(dir_ / "self", "я");
    // Opening the output for writing before the input was read would empty it, and the result
    // would be an empty file instead of the escape.
    EXPECT_EQ(Run("-o self self").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "self"), "\\255");
}

// A folder's scripts are each done on their own: one that fails is left as it
// was, one that does not change is not touched, and links are not followed.
TEST_F(CommandLine, LuaScriptsReplacedInPlace) {
    // One script for each outcome: z.lua changes, same.lua has nothing to change, bad.lua has a
    // fault. Beside them lie a text file and a link to a script outside, neither of which may be
    // touched.
    fs::create_directories(dir_ / "scripts" / "sub");
    WriteFile(dir_ / "scripts" / "z.lua", "x = 'я'\n");
    WriteFile(dir_ / "scripts" / "sub" / "same.lua", "x = '\\255'\n");
    WriteFile(dir_ / "scripts" / "sub" / "bad.lua", "x = 'я\n");
    WriteFile(dir_ / "scripts" / "notes.txt", "x = 'я'\n");
    WriteFile(dir_ / "outside.lua", "x = 'я'\n");
    fs::create_symlink("../outside.lua", dir_ / "scripts" / "link.lua");
    // Mode 0640. The file is replaced and not edited, so its permissions have to be carried over
    // to the new one; a mode of the test's own choosing shows whether they were.
    fs::permissions(dir_ / "scripts" / "z.lua", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Set a day back, because a rewrite with the same contents would show only in the time of
    // change.
    fs::last_write_time(dir_ / "scripts" / "sub" / "same.lua", old);

    // A check tells a script's faults as findings, and a literal with a fault by its fault alone.
    const Result check = Run("--lua --check scripts");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out,
              "scripts/sub/bad.lua:1:5: error: unfinished string [syntax]\n"
              "scripts/z.lua:1:5: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n");
    // Three scripts are counted: notes.txt is not a script, and the link is passed over though its
    // name ends in .lua.
    EXPECT_EQ(check.err, "1 warning, 1 error in 2 of 3 scripts\n");

    // bad.lua makes the whole run end with 1, yet z.lua must still be done.
    const Result result = Run("--lua --in-place scripts");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vornelik-encode: scripts/sub/bad.lua:1:5: unfinished string (read as UTF-8)\n");
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "z.lua"), "x = '\\255'\n");
    EXPECT_EQ(fs::status(dir_ / "scripts" / "z.lua").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::last_write_time(dir_ / "scripts" / "sub" / "same.lua"), old);
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "sub" / "bad.lua"), "x = 'я\n");
    EXPECT_EQ(ReadFile(dir_ / "scripts" / "notes.txt"), "x = 'я'\n");
    // Unchanged only if the link in the folder was not followed.
    EXPECT_EQ(ReadFile(dir_ / "outside.lua"), "x = 'я'\n");
    std::vector<std::string> names;
    // Lists the tree with paths relative to it. The iterator names the link itself, so the list
    // also shows that the link is still there.
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "scripts"))
        names.push_back(entry.path().lexically_relative(dir_ / "scripts").string());
    std::sort(names.begin(), names.end());
    // The full list rules out temporary files left beside the replaced script, and also beside the
    // one that failed.
    EXPECT_EQ(names, (std::vector<std::string>{"link.lua", "notes.txt", "sub", "sub/bad.lua", "sub/same.lua", "z.lua"}));

    // A link named on its own is refused rather than replaced by a file.
    EXPECT_EQ(Run("--lua --in-place scripts/link.lua").status, 1);
    // The status alone would not show whether the link had been replaced before the failure.
    EXPECT_TRUE(fs::is_symlink(dir_ / "scripts" / "link.lua"));
}

// Each format over the same folder: what today's findings give, a
// windows-1251 script's in UTF-8, and a script stopped by a fault, which
// the formats for tools hold as an error besides its line on standard error.
TEST_F(CommandLine, CheckFormats) {
    // a.lua has two warnings, b.lua one in windows-1251, c.lua an unfinished string and d.lua
    // nothing. The same four findings are then expected in the same order from each format.
    fs::create_directories(dir_ / "scripts");
    WriteFile(dir_ / "scripts" / "a.lua", "x = 'я'\nж = 1\n");
    WriteFile(dir_ / "scripts" / "b.lua", "x = 'ab \xCF\xF0\xE8'\n");
    WriteFile(dir_ / "scripts" / "c.lua", "x = 'a\n");
    WriteFile(dir_ / "scripts" / "d.lua", "x = 1\n");
    // Shared by all the formats: the summary goes to standard error, so standard output stays a
    // document that a tool can parse.
    const std::string summary = "3 warnings, 1 error in 3 of 4 scripts\n";

    // A fault is a finding like the others, on standard output.
    const Result text = Run("--lua --check scripts");
    EXPECT_EQ(text.status, 1);
    // For b.lua the message names П, the first character to escape, but the place is the opening
    // quote at column 5, not column 9 where П stands.
    EXPECT_EQ(text.out,
              "scripts/a.lua:1:5: warning: 'я' (U+044F) in a string literal would be escaped [needs-escape]\n"
              "scripts/a.lua:2:1: warning: non-ASCII character 'ж' (U+0436) outside strings and comments [code-non-ascii]\n"
              "scripts/b.lua:1:5: warning: 'П' (U+041F) in a string literal would be escaped [needs-escape]\n"
              "scripts/c.lua:1:5: error: unfinished string [syntax]\n");
    EXPECT_EQ(text.err, summary);

    const Result json = Run("--lua --check --format json scripts");
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, summary);
    const nlohmann::json found = nlohmann::json::parse(json.out);
    // Must stop the test when it fails: the loop below uses the index on a table of four rows.
    ASSERT_EQ(found.size(), 4u);
    // A literal to escape covers the literal, its quotes included.
    const std::string expected[][4] = {
        {"scripts/a.lua", "1:5-1:8", "warning", "needs-escape"},
        {"scripts/a.lua", "2:1-2:2", "warning", "code-non-ascii"},
        {"scripts/b.lua", "1:5-1:13", "warning", "needs-escape"},
        {"scripts/c.lua", "1:5-1:7", "error", "syntax"},
    };
    // Writes a place as "1:5". The key names are parameters because JSON and SARIF name the line
    // and column differently.
    const auto place = [](const nlohmann::json& at, const char* line, const char* column) {
        return std::to_string(at[line].get<int>()) + ":" + std::to_string(at[column].get<int>());
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json& element = found[i];
        EXPECT_EQ(element["file"], expected[i][0]);
        // Columns count characters and the end is one past the last. In a.lua 'я' takes columns 5
        // to 7 and ends at 8, though я is two bytes; in b.lua 'ab При' takes 5 to 12 and ends at
        // 13. The unfinished 'a ends at 7, where its line ends.
        EXPECT_EQ(place(element["range"]["start"], "line", "column") + "-" + place(element["range"]["end"], "line", "column"),
                  expected[i][1]);
        EXPECT_EQ(element["severity"], expected[i][2]);
        EXPECT_EQ(element["code"], expected[i][3]);
    }
    EXPECT_EQ(found[2]["message"], "'П' (U+041F) in a string literal would be escaped");
    EXPECT_EQ(found[3]["message"], "unfinished string");

    const Result github = Run("--lua --check --format github scripts");
    EXPECT_EQ(github.status, 1);
    EXPECT_EQ(github.err, summary);
    // One line for each finding, with the ranges of the JSON output. The code goes into the title,
    // and the message follows the second pair of colons.
    EXPECT_EQ(github.out,
              "::warning file=scripts/a.lua,line=1,col=5,endLine=1,endColumn=8,title=vornelik needs-escape::"
              "'я' (U+044F) in a string literal would be escaped\n"
              "::warning file=scripts/a.lua,line=2,col=1,endLine=2,endColumn=2,title=vornelik code-non-ascii::"
              "non-ASCII character 'ж' (U+0436) outside strings and comments\n"
              "::warning file=scripts/b.lua,line=1,col=5,endLine=1,endColumn=13,title=vornelik needs-escape::"
              "'П' (U+041F) in a string literal would be escaped\n"
              "::error file=scripts/c.lua,line=1,col=5,endLine=1,endColumn=7,title=vornelik syntax::unfinished string\n");

    const Result sarif = Run("--lua --check --format sarif scripts");
    EXPECT_EQ(sarif.status, 1);
    EXPECT_EQ(sarif.err, summary);
    // Kept in a variable because results and region below are references into it.
    const nlohmann::json log = nlohmann::json::parse(sarif.out);
    const nlohmann::json& results = log["runs"][0]["results"];
    ASSERT_EQ(results.size(), 4u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json& region = results[i]["locations"][0]["physicalLocation"]["region"];
        // Compared with the table used for JSON, so the two formats cannot drift apart in their
        // ranges.
        EXPECT_EQ(place(region, "startLine", "startColumn") + "-" + place(region, "endLine", "endColumn"), expected[i][1]);
    }
    // The same macro as in the row for --version, so the report must name the version that the
    // program gives for itself.
    EXPECT_EQ(log["runs"][0]["tool"]["driver"]["version"], VORNELIK_VERSION);

    // A clean run still writes a whole document.
    fs::remove(dir_ / "scripts" / "a.lua");
    // With the three scripts that have findings gone, only d.lua is left, and the next run finds
    // nothing.
    fs::remove(dir_ / "scripts" / "b.lua");
    fs::remove(dir_ / "scripts" / "c.lua");
    const Result clean = Run("--lua --check --format sarif scripts");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "no warnings or errors in 1 script\n");
    // The results must be there as an empty list; a tool that reads the log would fail on empty
    // output.
    EXPECT_TRUE(nlohmann::json::parse(clean.out)["runs"][0]["results"].empty());

    // A file that cannot be read has no place to report, but is counted.
    const Result missing = Run("--lua --check --format json scripts missing.lua");
    // The status is 1 although the list of findings is empty, so a tool that reads only the
    // document would miss this failure. The summary counts the missing file as a script: it and
    // d.lua make the 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "[]\n");
    EXPECT_EQ(missing.err, "vornelik-encode: missing.lua: No such file or directory\n1 error in 1 of 2 scripts\n");
}
