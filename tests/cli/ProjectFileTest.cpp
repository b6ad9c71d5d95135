// Project files from outside: each script's nearest, options over it key by key, --config, --no-config,
// exclusions on a walked folder, and a bad file stopping the run before anything is touched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ProgramUnderTest.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// Holds how one run ended and the bytes it wrote; status stays -1 unless the shell exits normally,
// and no test expects that number.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// "я" as UTF-8 strings hold it, and as windows-1251 strings do.
const std::string Utf8Ya = "x = '\\209\\143'\n";
// The doubled backslash puts a real backslash into the expected text, so the program must print
// four characters, \255, for the single byte 0xFF.
const std::string Cp1251Ya = "x = '\\255'\n";

// The project:
//   vornelik.toml          strings utf-8, exclude vendor/ and *_gen.lua
//   src/a.lua  src/b_gen.lua  vendor/v.lua      'я' in UTF-8
//   cp/.vornelik.toml      strings cp1251, from cp1251
//   cp/c.lua               'я' in windows-1251
//   alt.toml               strings cp1251 (for --config)
class ProjectFiles : public ::testing::Test {
protected:
    // GoogleTest calls this before each test, and two tests call it again inside their loops to
    // restore the project. It rewrites its own files only: a file that a row added stays until
    // something removes it.
    void SetUp() override {
        // create_directories makes root_ on the way and accepts folders that already exist, which
        // lets SetUp run repeatedly.
        for (const char* folder : {"src", "vendor", "cp"}) fs::create_directories(root_ / folder);
        WriteFile(root_ / "vornelik.toml", "strings = \"utf-8\"\nexclude = [\"vendor/\", \"*_gen.lua\"]\n");
        WriteFile(root_ / "cp/.vornelik.toml", "strings = \"cp1251\"\nfrom = \"cp1251\"\n");
        WriteFile(root_ / "alt.toml", "strings = \"cp1251\"\n");
        for (const char* script : {"src/a.lua", "src/b_gen.lua", "vendor/v.lua"}) WriteFile(root_ / script, "x = 'я'\n");
        // The byte 0xFF is valid nowhere in UTF-8, so this script tells reading by
        // cp/.vornelik.toml apart from reading as UTF-8.
        WriteFile(root_ / "cp/c.lua", "x = '\xFF'\n");
    }

    // Runs the program in root/folder, with input on standard input.
    Result Run(const std::string& folder, const std::string& args, const std::string& input = "") {
        // The three stream files lie beside the project, not in it, so a walk over "." never meets
        // them.
        const fs::path io = folder_.Path();
        WriteFile(io / "stdin", input);
        // The paths are quoted, but args goes in bare so that the shell splits it into separate
        // arguments. The stream files are spelled from the temporary folder's path because cd has
        // already changed the current folder; with &&, a failed cd leaves the program unrun.
        const std::string command = "cd '" + (root_ / folder).string() + "' && '" + ProgramPath() + "' " + args + " <'" +
                                    (io / "stdin").string() + "' >'" + (io / "stdout").string() + "' 2>'" +
                                    (io / "stderr").string() + "'";
        // std::system returns a wait status, not an exit code, so it has to go through WIFEXITED
        // and WEXITSTATUS before a test can compare it with 0, 1 or 2.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(io / "stdout"), ReadFile(io / "stderr")};
    }

    // The scripts a run replaced in place, by their path from the root.
    std::vector<std::string> Escaped() const {
        std::vector<std::string> changed;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            if (entry.path().extension() != ".lua") continue;
            const std::string text = ReadFile(entry.path());
            // A backslash is proof enough of a replacement: SetUp writes the scripts with the bare
            // letter, and escaping turns it into \209\143 or \255.
            if (text.find('\\') != std::string::npos) changed.push_back(entry.path().lexically_relative(root_).string());
        }
        // Directory iteration has no set order, so the paths are sorted to compare equal with the
        // rows' lists, which are written in sorted order.
        std::sort(changed.begin(), changed.end());
        return changed;
    }

    // Must stay declared above root_, whose initialiser calls folder_.Path(); members are built in
    // declaration order.
    TemporaryFolder folder_{"vornelik-project-cli"};
    const fs::path root_ = folder_.Path() / "project";
};

// Each row prints to standard output and replaces no script, so all rows can share one project
// without a reset. The escape shows which settings won: \209\143 means strings were utf-8, \255
// means cp1251.
TEST_F(ProjectFiles, SettingsOfEachScriptsNearestFile) {
    struct Row {
        const char* name;
        const char* folder;  // where the program runs, from the root
        std::string args;
        std::string input;
        std::string out;
        std::string err;
    };
    // Options change one key and leave the file's others standing. In the --from auto row the
    // input is UTF-8 while cp/.vornelik.toml says from cp1251: the option makes the two bytes one
    // letter, and the file's strings key still turns it into \255. The --no-config row gives \255
    // too, which shows cp1251 strings when no file or option sets them.
    const Row rows[] = {
        {"the file's key", "", "--lua src/a.lua", "", Utf8Ya, ""},
        {"found from a folder below", "src", "--lua a.lua", "", Utf8Ya, ""},
        {"an option over its key", "", "--lua --strings cp1251 src/a.lua", "", Cp1251Ya, ""},
        {"the nearer file", "", "--lua cp/c.lua", "", Cp1251Ya, ""},
        // Read as the file says (windows-1251), so UTF-8's two bytes are two letters.
        {"the nearer file's from", "", "--lua cp/c.lua --to utf-8 --decode", "", "x = 'я'\n", ""},
        {"--from auto over the file's from, its strings kept", "cp", "--lua --from auto --verbose -", "x = 'я'\n",
         Cp1251Ya, "<stdin>: settings of .vornelik.toml\n<stdin>: read as UTF-8\n"},
        {"standard input: the current folder's", "src", "--lua", "x = 'я'\n", Utf8Ya, ""},
        {"--config: one file, no search", "cp", "--lua --config ../alt.toml ../src/a.lua", "", Cp1251Ya, ""},
        {"--no-config: none", "", "--lua --no-config src/a.lua", "", Cp1251Ya, ""},
        {"a file named is not excluded", "", "--lua vendor/v.lua", "", Utf8Ya, ""},
        {"verbose names the file", "", "--lua --verbose --from utf-8 src/a.lua", "", Utf8Ya,
         "src/a.lua: settings of vornelik.toml\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Result result = Run(row.folder, row.args, row.input);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, row.out);
        // Compared exactly even where empty, so a run without --verbose must print nothing on
        // standard error.
        EXPECT_EQ(result.err, row.err);
    }
}

// lua-version: 5.1 reads \xCF as text, so decoding leaves the literal as written; the option wins.
TEST_F(ProjectFiles, LuaVersionOfTheFileUnderTheOption) {
    fs::create_directories(root_ / "old");
    WriteFile(root_ / "old/vornelik.toml", "lua-version = \"5.1\"\nstrings = \"cp1251\"\n");
    // Both escapes stand for the byte 0xCF, "П" in windows-1251, but only \207 is an escape in Lua
    // 5.1. One literal holding both shows that a single unreadable escape keeps the whole literal
    // as written.
    WriteFile(root_ / "old/h.lua", "x = \"\\207\\xCF\"\n");
    const Result asFiled = Run("", "--lua --decode old/h.lua");
    EXPECT_EQ(asFiled.out, "x = \"\\207\\xCF\"\n");
    // Under 5.4 \xCF is an escape as well, so both become "П"; --to utf-8 makes the output
    // comparable with this source's own UTF-8 text.
    const Result overridden = Run("", "--lua --decode --lua-version 5.4 --to utf-8 old/h.lua");
    EXPECT_EQ(overridden.out, "x = \"ПП\"\n");
    const Result checked = Run("", "--lua --check old/h.lua");
    EXPECT_EQ(checked.status, 1);
    // Column 10 is the backslash of \xCF: the quote is at 5 and \207 takes 6 to 9.
    EXPECT_EQ(checked.out, "old/h.lua:1:10: warning: Lua 5.1 reads \\xCF as the text xCF [unknown-escape]\n");
}

TEST_F(ProjectFiles, ExclusionsOnAWalkedFolderOnly) {
    struct Row {
        const char* name;
        std::string args;
        std::vector<std::string> escaped;
    };
    // Exclusions hold for whatever a walk finds, even when the walked folder is itself the
    // excluded one, but not for a script named directly. With --config the named file replaces the
    // search, so the root file's exclude list no longer counts; alt.toml has none.
    const Row rows[] = {
        {"walked", "--lua --in-place .", {"cp/c.lua", "src/a.lua"}},
        {"the excluded folder walked itself", "--lua --in-place vendor", {}},
        {"named", "--lua --in-place vendor/v.lua src/b_gen.lua", {"src/b_gen.lua", "vendor/v.lua"}},
        {"--no-config walks everything", "--lua --in-place --no-config .",
         {"cp/c.lua", "src/a.lua", "src/b_gen.lua", "vendor/v.lua"}},
        {"--config's own exclusions, none", "--lua --in-place --config alt.toml src vendor",
         {"src/a.lua", "src/b_gen.lua", "vendor/v.lua"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without the reset, src/a.lua escaped by the first row would still hold backslashes and
        // be counted in the second, which expects no script.
        SetUp();  // the scripts as they were
        const Result result = Run("", row.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Escaped(), row.escaped);
    }
}

// Every project file a run needs has to be read before the first script is replaced. The rows that
// name two scripts put one with good settings first, so a program that read settings as it went
// would already have changed it.
TEST_F(ProjectFiles, ABadFileStopsTheRunBeforeAnythingIsTouched) {
    struct Row {
        const char* name;
        const char* file;  // written under the root
        std::string text;
        std::string args;
        std::string err;
    };
    const Row rows[] = {
        {"a script's file", "cp/.vornelik.toml", "strings = \"cp1251\"\nfrom = 1251\n", "--lua --in-place src/a.lua cp/c.lua",
         "vornelik-encode: cp/.vornelik.toml:2: from: is an integer, not a string\n"},
        {"a file met on the walk", "src/vornelik.toml", "exclude = [\"ok\",\n  \"[ab].lua\"]\n", "--lua --in-place .",
         "vornelik-encode: src/vornelik.toml:2: exclude: pattern '[ab].lua' holds '[', ']' or '\\', which are not "
         "read; only *, ? and ** are\n"},
        {"an unknown key", "vornelik.toml", "strings = \"utf-8\"\nluaversion = \"5.1\"\n", "--lua --in-place src/a.lua",
         "vornelik-encode: vornelik.toml:2: luaversion: unknown key (the keys are strings, from, lua-version and "
         "exclude)\n"},
        {"both names in one folder", "src/.vornelik.toml", "", "--lua --in-place cp/c.lua src/a.lua",
         "vornelik-encode: src/.vornelik.toml: this folder also holds vornelik.toml; keep one of the two\n"},
        {"the file --config names", "alt.toml", "strings = [", "--lua --in-place --config alt.toml src/a.lua", ""},
        {"standard input's", "vornelik.toml", "from = \"koi8-r\"\n", "--lua -",
         "vornelik-encode: vornelik.toml:1: from: unknown encoding 'koi8-r' (use auto, utf-8, cp1251 or "
         "windows-1251)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        fs::create_directories((root_ / row.file).parent_path());
        WriteFile(root_ / row.file, row.text);
        // This row needs a second file, which Row has no field for. Both files are empty, so the
        // two names alone cause the refusal.
        if (std::string(row.name) == "both names in one folder") WriteFile(root_ / "src/vornelik.toml", "");
        // The input matters only to the row that reads "-"; the others name files or a folder.
        const Result result = Run("", row.args, "x = 'я'\n");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The wording of a TOML syntax error comes from the parser, so only the place at the start
        // and the program's own phrase are compared.
        if (!row.err.empty()) {
            EXPECT_EQ(result.err, row.err);
        } else {
            // toml11's own words, after the place.
            EXPECT_EQ(result.err.rfind("vornelik-encode: alt.toml:", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(": not TOML: "), std::string::npos) << result.err;
        }
        // Has to come before remove_all, since Escaped walks root_.
        EXPECT_EQ(Escaped(), std::vector<std::string>{});
        // SetUp would not delete what a row added. The bad src/vornelik.toml of the second row,
        // for instance, would be the nearest file for src/a.lua in the third and hide the error
        // expected from the root's file.
        fs::remove_all(root_);
    }
}

// All these runs end with status 2. Misused options add the line pointing to --help, while a
// --config file that cannot be opened gives only the system's reason.
TEST_F(ProjectFiles, OptionsThatNeedTheLuaMode) {
    struct Row {
        const char* name;
        std::string args;
        std::string err;
    };
    const std::string Try = "Try 'vornelik-encode --help' for more information.\n";
    const Row rows[] = {
        {"--config in text mode", "--config alt.toml", "vornelik-encode: option '--config' needs --lua\n" + Try},
        {"--no-config in text mode", "--no-config", "vornelik-encode: option '--no-config' needs --lua\n" + Try},
        {"both", "--lua --config alt.toml --no-config", "vornelik-encode: options '--config' and '--no-config' cannot be used together\n" + Try},
        {"no name", "--lua --config=", "vornelik-encode: option '--config' needs a file name\n" + Try},
        {"a file that is not there", "--lua --config missing.toml", "vornelik-encode: missing.toml: No such file or directory\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Result result = Run("", row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, row.err);
    }
}

}  // namespace
