// --repair from outside: the output, the listed repairs, the file replaced in place only when it
// changes, the walk and the reports as the check's, and the combinations refused before any file is touched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/cli/ProgramUnderTest.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    // Kept apart from real exit codes, which are 0 to 255, so a run that did not exit normally
    // fails every comparison.
    int status = -1;
    std::string out;
    std::string err;
};

// Starts from an empty temporary folder; each test writes the scripts it needs under dir_, and
// every run has dir_ as its current folder, which is why reports show relative paths such as
// mod/broken.lua.
class Repair : public ::testing::Test {
protected:
    Result Run(const std::string& args, const std::string& input = "") {
        WriteFile(dir_ / "stdin", input);
        // The redirections belong to the command after cd, so the bare names stdin, stdout and
        // stderr are files in dir_. The walking tests name a subfolder, mod or mods, and so do not
        // meet them.
        const std::string command =
            "cd '" + dir_.string() + "' && '" + ProgramPath() + "' " + args + " <stdin >stdout 2>stderr";
        const int raw = std::system(command.c_str());
        Result result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadFile(dir_ / "stdout");
        result.err = ReadFile(dir_ / "stderr");
        return result;
    }

    TemporaryFolder folder_{"vornelik-repair"};
    // Depends on folder_ being declared first, as it is initialised from it.
    const fs::path dir_ = folder_.Path();
};

// "Привет" read as windows-1251 and saved as UTF-8; "Пока" in windows-1251.
const std::string Misread = "\xD0\xA0\xD1\x9F\xD0\xA1\xD0\x82\xD0\xA0\xD1\x91\xD0\xA0\xD0\x86\xD0\xA0\xC2\xB5\xD0\xA1\xE2\x80\x9A";
// These bytes cannot pass as UTF-8: 0xCF opens a two-byte sequence, and 0xEE is no continuation
// byte.
const std::string Poka = "\xCF\xEE\xEA\xE0";
const std::string Try = "Try 'vornelik-encode --help' for more information.\n";

// One run and all it must produce. Status is 0 for a finished repair or a check without findings,
// 1 for a check with findings, and 2 for refused options.
struct Row {
    const char* Name;
    std::string Args;
    std::string Input;
    int Status;
    std::string Out;
    std::string Err;
};

// Must stay below Misread, Poka and Try, because namespace-scope strings in one file are built in
// order of definition. Columns count characters, not bytes: Misread is 12 characters in 25 bytes,
// so it spans columns 6 to 17, and after the quote, a space, "--" and another space "Пока" starts
// at 23. Findings go to standard output and the summary to standard error; a repair's own warning
// goes to standard error, as standard output carries the script.
const Row Rows[] = {
    {"a Lua script's literal and comment", "--repair --lua", "s = \"" + Misread + "\" -- " + Poka + "\nt = 'Мир'\n", 0,
     "s = \"Привет\" -- Пока\nt = 'Мир'\n", ""},
    {"written in windows-1251", "--repair --lua --to cp1251", "s = '" + Misread + "'\n", 0,
     "s = '\xCF\xF0\xE8\xE2\xE5\xF2'\n", ""},
    {"code is kept", "--repair --lua", Misread + " = 1\n", 0, Misread + " = 1\n", ""},
    {"plain text, line by line", "--repair", "Привет\n" + Poka + "\nМир\n", 0, "Привет\nПока\nМир\n", ""},
    {"a clean script is written as it was", "--repair --lua", "s = 'Привет'\n", 0, "s = 'Привет'\n", ""},
    {"the check lists each repair", "--repair --lua --check", "s = \"" + Misread + "\" -- " + Poka + "\nt = 'Мир'\n", 1,
     "<stdin>:1:6: warning: UTF-8 read as windows-1251 and saved once: \"" + Misread +
         "\" is \"Привет\" [double-encoding]\n"
         "<stdin>:1:23: warning: windows-1251 text in a script written in UTF-8: \"Пока\" [mixed-encoding]\n",
     "2 warnings in 1 of 1 script\n"},
    {"a clean check says so", "--repair --lua --check", "s = 'Привет'\n", 0, "", "no warnings or errors in 1 script\n"},
    {"lost text is told and left", "--repair --lua", "s = '\xEF\xBF\xBD\xEF\xBF\xBD'\n", 0,
     "s = '\xEF\xBF\xBD\xEF\xBF\xBD'\n",
     "vornelik-encode: <stdin>:1:6: warning: text lost to U+FFFD where an editor read windows-1251 as UTF-8: "
     "\"\xEF\xBF\xBD\xEF\xBF\xBD\"; the file's previous version holds it [replaced-text]\n"},
    {"no --from", "--repair --from cp1251", "", 2, "",
     "vornelik-encode: option '--repair' judges each run's encoding itself; it takes no '--from'\n" + Try},
    {"no --decode", "--repair --decode", "", 2, "",
     "vornelik-encode: options '--repair' and '--decode' cannot be used together\n" + Try},
    {"in place needs files", "--repair --in-place", "", 2, "",
     "vornelik-encode: option '--in-place' needs files, not standard input\n" + Try},
    {"a plain text's check counts files", "--repair --check", "Привет\n" + Poka + "\n", 1,
     "<stdin>:2:1: warning: windows-1251 text in a script written in UTF-8: \"Пока\" [mixed-encoding]\n",
     "1 warning in 1 of 1 file\n"},
    {"a format needs the check", "--repair --lua --format json", "", 2, "",
     "vornelik-encode: option '--format' needs --check\n" + Try},
    {"project files need Lua", "--repair --no-config", "", 2, "", "vornelik-encode: option '--no-config' needs --lua\n" + Try},
    {"a Lua version needs Lua", "--repair --lua-version 5.1", "", 2, "",
     "vornelik-encode: option '--lua-version' needs --lua\n" + Try},
};

TEST_F(Repair, Rows) {
    // The rows can share one folder, since none of them writes a script there; Run renews the
    // stream files each time.
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const Result result = Run(row.Args, row.Input);
        EXPECT_EQ(result.status, row.Status);
        EXPECT_EQ(result.out, row.Out);
        EXPECT_EQ(result.err, row.Err);
    }
}

TEST_F(Repair, InPlaceReplacesOnlyWhatChanges) {
    fs::create_directories(dir_ / "mod");
    WriteFile(dir_ / "mod" / "broken.lua", "s = '" + Misread + "'\n");
    WriteFile(dir_ / "mod" / "clean.lua", "s = 'Привет'\n");
    // Taken before the run: equal contents alone could not tell a file left untouched from one
    // rewritten with the same bytes.
    const auto cleanTime = fs::last_write_time(dir_ / "mod" / "clean.lua");
    const Result result = Run("--repair --lua --in-place mod");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir_ / "mod" / "broken.lua"), "s = 'Привет'\n");
    EXPECT_EQ(ReadFile(dir_ / "mod" / "clean.lua"), "s = 'Привет'\n");
    EXPECT_EQ(fs::last_write_time(dir_ / "mod" / "clean.lua"), cleanTime);
    // A folder's scripts are checked one by one, each named.
    WriteFile(dir_ / "mod" / "broken.lua", "s = '" + Misread + "'\n");
    // The broken script was written again just above because the in-place run had repaired it, and
    // a check would have found nothing.
    const Result check = Run("--repair --lua --check mod");
    EXPECT_EQ(check.status, 1);
    // rfind with position 0 matches only at the start, so this asks for a prefix and leaves the
    // rest of the message to other tests.
    EXPECT_EQ(check.out.rfind("mod/broken.lua:1:6: warning: ", 0), 0U) << check.out;
}

// The repair goes through the same walk as the check: a project file's
// exclusions hold for it, its findings take every format with the summary
// after them, and --verbose names each script's settings.
TEST_F(Repair, WalksAndReportsAsTheCheckDoes) {
    fs::create_directories(dir_ / "mods" / "vendor");
    WriteFile(dir_ / "mods" / "vornelik.toml", "exclude = [\"vendor/**\"]\n");
    WriteFile(dir_ / "mods" / "broken.lua", "s = '" + Misread + "'\n");
    WriteFile(dir_ / "mods" / "clean.lua", "s = 'Привет'\n");
    // Holds two faults, a misread literal and a windows-1251 comment, so walking into vendor by
    // mistake would change both the warning count and the script count.
    const std::string vendor = "s = '" + Misread + "' -- " + Poka + "\n";
    WriteFile(dir_ / "mods" / "vendor" / "mixed.lua", vendor);
    // The excluded script is missing from the total as well: the two are broken.lua and clean.lua.
    const std::string summary = "1 warning in 1 of 2 scripts\n";
    // Left without its code, because text puts the code in brackets at the end while the other
    // formats carry it in a field or title of their own.
    const std::string message = "UTF-8 read as windows-1251 and saved once: \"" + Misread + "\" is \"Привет\"";

    const Result text = Run("--repair --lua --check mods");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "mods/broken.lua:1:6: warning: " + message + " [double-encoding]\n");
    EXPECT_EQ(text.err, summary);

    const Result json = Run("--repair --lua --check --format json mods");
    EXPECT_EQ(json.status, 1);
    // The summary stays on standard error in each format, which keeps standard output parseable as
    // JSON.
    EXPECT_EQ(json.err, summary);
    const nlohmann::json found = nlohmann::json::parse(json.out);
    // ASSERT, not EXPECT: indexing a const array beyond its end is undefined in nlohmann::json, so
    // the test must stop here if nothing was found.
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]["file"], "mods/broken.lua");
    EXPECT_EQ(found[0]["code"], "double-encoding");
    EXPECT_EQ(found[0]["message"], message);
    EXPECT_EQ(found[0]["fix"]["text"], "Привет");

    const Result github = Run("--repair --lua --check --format github mods");
    EXPECT_EQ(github.status, 1);
    EXPECT_EQ(github.err, summary);
    // endColumn is one past the last character: start column 6 plus 12 characters gives 18.
    EXPECT_EQ(github.out, "::warning file=mods/broken.lua,line=1,col=6,endLine=1,endColumn=18,title=vornelik double-encoding::" +
                              message + "\n");

    const Result sarif = Run("--repair --lua --check --format sarif mods");
    EXPECT_EQ(sarif.status, 1);
    EXPECT_EQ(sarif.err, summary);
    // Held by value, since the parsed document is a temporary that ends with this statement and a
    // reference into it would dangle.
    const nlohmann::json results = nlohmann::json::parse(sarif.out)["runs"][0]["results"];
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0]["ruleId"], "double-encoding");

    // A missing file does not stop the check: the walked scripts are still reported, the missing
    // one counts as a script with an error, and the status is 1 rather than 2.
    const Result verbose = Run("--repair --lua --check --verbose mods missing.lua");
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.err, "mods/broken.lua: settings of mods/vornelik.toml\nmods/clean.lua: settings of mods/vornelik.toml\n"
                           "vornelik-encode: missing.lua: No such file or directory\n1 warning, 1 error in 2 of 3 scripts\n");

    const Result written = Run("--repair --lua -o out.lua mods/broken.lua");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadFile(dir_ / "out.lua"), "s = 'Привет'\n");

    // Comes after the checks and the -o run, which all need broken.lua still broken.
    const Result inPlace = Run("--repair --lua --in-place mods");
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_EQ(ReadFile(dir_ / "mods" / "broken.lua"), "s = 'Привет'\n");
    // Byte for byte as written, so the exclusion guards a script from being replaced and not just
    // from being reported.
    EXPECT_EQ(ReadFile(dir_ / "mods" / "vendor" / "mixed.lua"), vendor);
    // A file named is never left out.
    EXPECT_EQ(Run("--repair --lua --check mods/vendor/mixed.lua").status, 1);
}

// A fix's text is in the encoding the repair writes the script in, and each
// format shows it in UTF-8: here windows-1251, which most of the script's
// runs are in, whether the script is named or comes on standard input.
TEST_F(Repair, FixInTheEncodingWritten) {
    // Two runs are windows-1251, "Привет" and "Мир", and one is UTF-8, "Пока". The majority
    // decides, so here the UTF-8 run is the odd one out, the reverse of the mixed script in Rows.
    const std::string script = "a = '\xCF\xF0\xE8\xE2\xE5\xF2'\nb = '\xCC\xE8\xF0'\nc = 'Пока'\n";
    WriteFile(dir_ / "cp.lua", script);
    // The second command names no file and so reads the same bytes from standard input; Run
    // supplies them both times, and the first command has no use for them.
    for (const char* args : {"--repair --lua --check --format json cp.lua", "--repair --lua --check --format json"}) {
        SCOPED_TRACE(args);
        const Result json = Run(args, script);
        EXPECT_EQ(json.status, 1);
        const nlohmann::json found = nlohmann::json::parse(json.out);
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0]["code"], "mixed-encoding");
        EXPECT_EQ(found[0]["fix"]["text"], "Пока");
    }
    const Result written = Run("--repair --lua cp.lua");
    // The bytes written for "Пока" are CF EE EA E0, though the JSON above showed the same fix as
    // UTF-8; the first two lines stay as they were.
    EXPECT_EQ(written.out, "a = '\xCF\xF0\xE8\xE2\xE5\xF2'\nb = '\xCC\xE8\xF0'\nc = '\xCF\xEE\xEA\xE0'\n");
}

}  // namespace
