// The search upward through real folders, and a watched file read again when it changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "project/ProjectFiles.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using codepage::Encoding;
using project::FindProjectFile;
using project::ProjectFileError;
using project::ProjectFiles;

class ProjectFilesTest : public ::testing::Test {
protected:
    // A tree:  root/vornelik.toml   root/a/.vornelik.toml   root/a/b/c/   root/d/
    void SetUp() override {
        fs::create_directories(root_ / "a/b/c");
        fs::create_directories(root_ / "d");
        WriteFile(root_ / "vornelik.toml", "strings = \"utf-8\"\n");
        WriteFile(root_ / "a/.vornelik.toml", "strings = \"cp1251\"\n");
    }

    TemporaryFolder folder_{"vornelik-project"};
    const fs::path root_ = fs::absolute(folder_.Path()).lexically_normal();
};

TEST_F(ProjectFilesTest, NearestUpward) {
    struct Row {
        const char* folder;
        const char* found;  // relative to the root
    };
    const Row rows[] = {
        {"a/b/c", "a/.vornelik.toml"},    // two folders up
        {"a/b", "a/.vornelik.toml"},      // asked after a folder below it
        {"a", "a/.vornelik.toml"},        // the hidden name, nearer
        {"", "vornelik.toml"},
        {"d", "vornelik.toml"},
    };
    // One object for every row, as a run over many folders asks: a folder's
    // answer may come from what its parent answered before.
    ProjectFiles once(ProjectFiles::Freshness::Once, {});
    ProjectFiles watched(ProjectFiles::Freshness::Watched, {});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        const fs::path folder = (root_ / row.folder).lexically_normal();
        const auto found = FindProjectFile(folder);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, root_ / row.found);
        EXPECT_EQ(once.Nearest(folder)->Path, root_ / row.found);
        EXPECT_EQ(watched.Nearest(folder)->Path, root_ / row.found);
    }
}

TEST_F(ProjectFilesTest, BothNamesInOneFolderIsAFault) {
    WriteFile(root_ / "a/b/vornelik.toml", "");
    WriteFile(root_ / "a/b/.vornelik.toml", "");
    try {
        FindProjectFile(root_ / "a/b/c");
        ADD_FAILURE() << "no fault";
    } catch (const ProjectFileError& e) {
        EXPECT_EQ(std::string(e.what()), (root_ / "a/b/.vornelik.toml").string() +
                                             ": this folder also holds vornelik.toml; keep one of the two");
    }
}

TEST_F(ProjectFilesTest, AFolderOfThatNameIsNoFile) {
    fs::create_directories(root_ / "d/vornelik.toml");
    EXPECT_EQ(FindProjectFile(root_ / "d"), root_ / "vornelik.toml");
}

TEST_F(ProjectFilesTest, FaultsNamedFromTheBase) {
    WriteFile(root_ / "d/vornelik.toml", "strings = 7\n");
    ProjectFiles files(ProjectFiles::Freshness::Once, root_);
    try {
        files.Nearest(root_ / "d");
        ADD_FAILURE() << "no fault";
    } catch (const ProjectFileError& e) {
        EXPECT_EQ(std::string(e.what()), "d/vornelik.toml:1: strings: is an integer, not a string");
    }
    // Asked again, it is the same fault, not a file that has gone.
    EXPECT_THROW(files.Nearest(root_ / "d"), ProjectFileError);
}

TEST_F(ProjectFilesTest, WatchedFilesAreReadAgainOnceOnlyRunsReadOnce) {
    ProjectFiles watched(ProjectFiles::Freshness::Watched, {});
    ProjectFiles once(ProjectFiles::Freshness::Once, {});
    EXPECT_EQ(watched.Nearest(root_ / "d")->Settings.Strings, Encoding::Utf8);
    EXPECT_EQ(once.Nearest(root_ / "d")->Settings.Strings, Encoding::Utf8);

    // A change of size is seen even within the clock's resolution.
    WriteFile(root_ / "vornelik.toml", "strings = \"windows-1251\"\n");
    EXPECT_EQ(watched.Nearest(root_ / "d")->Settings.Strings, Encoding::Cp1251);
    EXPECT_EQ(once.Nearest(root_ / "d")->Settings.Strings, Encoding::Utf8);

    // A new nearer file, and a broken one, and the fault mended.
    WriteFile(root_ / "d/vornelik.toml", "strings = [\n");
    EXPECT_THROW(watched.Nearest(root_ / "d"), ProjectFileError);
    WriteFile(root_ / "d/vornelik.toml", "strings = \"utf8\"\n");
    EXPECT_EQ(watched.Nearest(root_ / "d")->Settings.Strings, Encoding::Utf8);
    fs::remove(root_ / "d/vornelik.toml");
    EXPECT_EQ(watched.Nearest(root_ / "d")->Settings.Strings, Encoding::Cp1251);
}

}  // namespace
