#include <gtest/gtest.h>

#include <string>

#include "project/ExcludePattern.h"

namespace {

using project::BadPattern;
using project::ExcludePattern;

struct Row {
    const char* pattern;
    const char* path;
    bool isFolder;
    bool matches;
};

// Each row is a rule of gitignore's that a user relies on, and its edge.
const Row Rows[] = {
    // No slash: a name at any depth.
    {"*.lua", "a.lua", false, true},
    {"*.lua", "deep/down/a.lua", false, true},
    {"*.lua", "a.luac", false, false},
    {"vendor", "vendor", true, true},
    {"vendor", "src/vendor/x.lua", false, true},  // inside a matched folder
    {"vendor", "vendored/x.lua", false, false},
    {"gen_*", "src/gen_quest.lua", false, true},
    {"?.lua", "я.lua", false, true},              // ? is one character, not one byte
    {"?.lua", "ab.lua", false, false},
    {"*", "anything/at/all.lua", false, true},
    {"a*b*c", "aXbYbZc", false, true},            // a star that must give back
    {"a*b*c", "aXbYcZ", false, false},
    // A slash anchors it to the project file's folder.
    {"/vendor", "vendor/x.lua", false, true},
    {"/vendor", "src/vendor/x.lua", false, false},
    {"src/gen", "src/gen/a.lua", false, true},
    {"src/gen", "lib/src/gen/a.lua", false, false},
    {"src/*.lua", "src/a.lua", false, true},
    {"src/*.lua", "src/sub/a.lua", false, false},  // * stays within a name
    // A trailing slash: folders only.
    {"build/", "build/x.lua", false, true},
    {"build/", "build", false, false},
    {"build/", "a/build/x.lua", false, true},
    // ** as whole names.
    {"vendor/**", "vendor/x.lua", false, true},
    {"vendor/**", "vendor/a/b/x.lua", false, true},
    {"vendor/**", "vendor", true, false},          // what is below, not the folder itself
    {"**/test", "test/x.lua", false, true},
    {"**/test", "a/b/test/x.lua", false, true},
    {"a/**/b.lua", "a/b.lua", false, true},
    {"a/**/b.lua", "a/x/y/b.lua", false, true},
    {"a/**/b.lua", "a/x/y/c.lua", false, false},
    {"a**b.lua", "aXYb.lua", false, true},          // not a whole name: a star
};

TEST(ExcludePattern, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(std::string(row.pattern) + " on " + row.path);
        EXPECT_EQ(ExcludePattern(row.pattern).Matches(row.path, row.isFolder), row.matches);
    }
}

TEST(ExcludePattern, RefusesWhatItDoesNotRead) {
    for (const char* pattern : {"", "/", "!keep.lua", "[ab].lua", "a\\*", "../x", "a/./b", "a//b"}) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(ExcludePattern{pattern}, BadPattern);
    }
}

}  // namespace
