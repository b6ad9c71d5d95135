/*
 * Checks how the text of a project file becomes settings and exclusion patterns, and what is
 * reported when it cannot. The text is passed to ParseProjectFile as a string, along with the path
 * to name in errors. Good texts are checked value by value; bad ones are rows of a table, and one
 * test compares the file, line, key and message of each error with its row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "project/ProjectFile.h"

namespace {

using codepage::Encoding;
using luasource::LuaVersion;
using project::ParseProjectFile;
using project::ProjectFile;
using project::ProjectFileError;

// The values are spelled "UTF8" and "LuaJIT" on purpose, to show that case and the missing hyphen
// do not matter. The three bytes before the comment are a UTF-8 byte order mark, which must not be
// taken for part of the text.
TEST(ProjectFile, EveryKeyRead) {
    const ProjectFile file = ParseProjectFile("\xEF\xBB\xBF# a mark first, as some editors save it\n"
                                              "strings = \"UTF8\"\n"
                                              "from = \"windows-1251\"\n"
                                              "lua-version = \"LuaJIT\"\n"
                                              "exclude = [\n  \"vendor/**\",\n  \"*_gen.lua\",\n]\n",
                                              "proj/vornelik.toml");
    EXPECT_EQ(file.Settings.Strings, Encoding::Utf8);
    EXPECT_EQ(file.Settings.From, std::optional<Encoding>(Encoding::Cp1251));
    EXPECT_EQ(file.Settings.Version, LuaVersion::LuaJit);
    ASSERT_EQ(file.Exclude.size(), 2u);
    EXPECT_EQ(file.Path, "proj/vornelik.toml");
    // Paths are built from the folder the parser found, so the checks hold wherever the test is
    // run.
    const auto folder = file.Folder;
    EXPECT_TRUE(file.Excludes(folder / "vendor/lib/x.lua", false));
    EXPECT_TRUE(file.Excludes(folder / "src/quest_gen.lua", false));
    EXPECT_FALSE(file.Excludes(folder / "src/quest.lua", false));
    EXPECT_FALSE(file.Excludes(folder.parent_path() / "vendor/x.lua", false));  // outside its folder
}

// A key that is not given stays unset, so it can be told apart from one given with a default
// value.
TEST(ProjectFile, NothingGivenIsNothingSet) {
    const ProjectFile file = ParseProjectFile("# only a comment\n", "vornelik.toml");
    EXPECT_FALSE(file.Settings.Strings);
    EXPECT_FALSE(file.Settings.From);
    EXPECT_FALSE(file.Settings.Version);
    EXPECT_TRUE(file.Exclude.empty());
}

// From is an optional inside an optional. The outer one tells whether the key was given; the inner
// one is empty for "auto", which names no encoding.
TEST(ProjectFile, AutoIsGivenAndEmpty) {
    const ProjectFile file = ParseProjectFile("from = \"Auto\"", "vornelik.toml");
    ASSERT_TRUE(file.Settings.From);
    EXPECT_FALSE(*file.Settings.From);
}

// Needed for pieces longer than one character, which the std::string constructor cannot repeat.
std::string Repeated(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

struct Fault {
    const char* name;
    std::string text;
    // Counts from 1; 0 means that the fault is in the file as a whole, such as its size.
    std::size_t line;
    // Empty when the fault cannot be tied to one key.
    std::string key;
    // When empty, only the start of the message is checked.
    std::string message;  // what() whole
};

// The row on brackets and dots in strings expects the fault of an unknown encoding in "from":
// getting that far proves that the limits on nesting and dots did not count them. The row on size
// is 1 MiB plus the two characters that open the comment, just over the limit.
const Fault Faults[] = {
    {"unknown key", "strings = \"utf-8\"\ncolour = \"red\"\n", 2, "colour",
     "vornelik.toml:2: colour: unknown key (the keys are strings, from, lua-version and exclude)"},
    {"a key of a table", "[lua]\nversion = \"5.1\"\n", 1, "lua",
     "vornelik.toml:1: lua: unknown key (the keys are strings, from, lua-version and exclude)"},
    {"wrong type", "\n\nstrings = 1251\n", 3, "strings", "vornelik.toml:3: strings: is an integer, not a string"},
    {"unknown encoding", "from = \"koi8-r\"", 1, "from",
     "vornelik.toml:1: from: unknown encoding 'koi8-r' (use auto, utf-8, cp1251 or windows-1251)"},
    {"auto is no strings encoding", "strings = \"auto\"", 1, "strings",
     "vornelik.toml:1: strings: unknown encoding 'auto' (use utf-8, cp1251 or windows-1251)"},
    {"unknown Lua version", "lua-version = \"5.5\"", 1, "lua-version",
     "vornelik.toml:1: lua-version: unknown Lua version '5.5' (use 5.1, 5.2, 5.3, 5.4 or luajit)"},
    {"exclude not an array", "exclude = \"vendor\"", 1, "exclude",
     "vornelik.toml:1: exclude: is a string, not an array of patterns"},
    {"a bad pattern on its own line", "exclude = [\n  \"ok/\",\n  \"!keep.lua\",\n]", 3, "exclude",
     "vornelik.toml:3: exclude: pattern '!keep.lua' starts with '!': exceptions to an exclusion are not read"},
    {"a pattern that is no string", "exclude = [\"a\", 2]", 1, "exclude", "vornelik.toml:1: exclude: is an integer, not a string"},
    {"the first fault of the text", "zeta = 1\nalpha = 2\n", 1, "zeta",
     "vornelik.toml:1: zeta: unknown key (the keys are strings, from, lua-version and exclude)"},
    {"a line break in a name stays one line", "strings = \"a\\nb\"", 1, "strings",
     "vornelik.toml:1: strings: unknown encoding 'a\\x0Ab' (use utf-8, cp1251 or windows-1251)"},
    // What would overflow toml11's stack, or take it minutes, is refused before it reads a byte.
    {"arrays nested deep", "strings = \"utf-8\"\nexclude = " + std::string(100000, '[') + std::string(100000, ']'), 2, "",
     "vornelik.toml:2: nested deeper than 16 levels"},
    {"inline tables nested deep", "\n\nx = " + Repeated("{a = ", 100000) + std::string(100000, '}'), 3, "",
     "vornelik.toml:3: nested deeper than 16 levels"},
    {"a dotted key of any length", Repeated("a.", 200000) + "a = 1", 1, "", "vornelik.toml:1: more than 64 dots outside strings"},
    {"brackets and dots in strings and comments count for nothing",
     "# [[[[[[[[[[[[[[[[[[[[ ....................................................................\n"
     "from = '[[[[[[[[[[[[[[[[[[[[[[....................................................................'\n"
     "strings = \"\"\"\n\\\"\"\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"\"\"\n",
     2, "from", ""},
    {"too large", "# " + std::string(1 << 20, 'x'), 0, "", "vornelik.toml: larger than 1 MiB, too large for a project file"},
    {"not TOML", "strings = \"utf-8\"\nfrom \"auto\"\n", 2, "", ""},
    {"a key twice", "from = \"auto\"\nfrom = \"utf-8\"\n", 2, "", ""},
    {"an unfinished string", "strings = \"utf-8\n", 1, "", ""},
    {"bytes that are no UTF-8", "strings = \"\xFF\"\n", 1, "", ""},
};

TEST(ProjectFile, FaultsNameTheirPlace) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.name);
        try {
            ParseProjectFile(fault.text, "vornelik.toml");
            // Notes the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no fault";
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(e.File(), "vornelik.toml");
            EXPECT_EQ(e.Line(), fault.line);
            EXPECT_EQ(e.Key(), fault.key);
            const std::string what = e.what();
            if (!fault.message.empty()) {
                EXPECT_EQ(what, fault.message);
            } else if (!fault.key.empty()) {
                // Searching backwards from position 0 can match only at the very start, so this
                // asks whether the message begins with the place and the key.
                EXPECT_EQ(what.rfind("vornelik.toml:" + std::to_string(fault.line) + ": " + fault.key + ": ", 0), 0u) << what;
            } else {
                // toml11's own words, on one line, after our place.
                EXPECT_EQ(what.rfind("vornelik.toml:" + std::to_string(fault.line) + ": not TOML: ", 0), 0u) << what;
                // A parser's message may span several lines; here it must have been brought onto
                // one.
                EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            }
        }
    }
}

}  // namespace
