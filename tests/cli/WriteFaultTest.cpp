// Faults where the filter writes (-o and --in-place): a file size limit, a full file system, a folder
// it may not write, a target that is a folder or a link, standard output gone or full.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/cli/ProgramUnderTest.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// Every entry of a folder, sorted, so a test sees anything left behind.
std::string Listing(const fs::path& folder) {
    std::set<std::string> sorted;
    for (const auto& entry : fs::directory_iterator(folder)) sorted.insert(entry.path().filename().string());
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
}

constexpr fs::perms OldMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// A row of a script that writes to standard output, the status it ends with and what it says.
struct OutputRow {
    const char* name;
    std::string script;
    int status;
    std::string err;
};

class WriteFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Larger than a pipe holds and than the output's buffer, so a write
        // fails while there is still input to convert.
        std::string big;
        for (int i = 0; i < 40000; ++i) big += "Съешь же ещё этих мягких булок\n";
        WriteFile(dir_ / "big", big);
        // What a target holds before: a script, so that --lua --in-place has
        // something to change, and twice as long once its strings are escaped.
        for (int i = 0; i < 40000; ++i) old_ += "x = 'Съешь же ещё этих мягких булок'\n";
    }
    // The folder is removed after this, once the test's own rights are back.
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            if (!entry.is_symlink() && entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }

    // Runs a shell script in the test's folder with $E naming the filter;
    // its standard error is kept in err_. Returns the script's exit status.
    int Shell(const std::string& script) {
        const std::string command = "cd '" + dir_.string() + "' && E='" + ProgramPath() + "' && export E && (" +
                                    script + ") 2>stderr";
        const int raw = std::system(command.c_str());
        err_ = ReadFile(dir_ / "stderr");
        fs::remove(dir_ / "stderr");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The row's script run: its status, what it said, and what a reader that stopped early got.
    void ExpectOutputRow(const OutputRow& row);

    // A target with content and a mode a failure must not change.
    void OldTarget(const fs::path& path) {
        WriteFile(path, old_);
        fs::permissions(path, OldMode);
    }
    void ExpectOldTarget(const fs::path& path) {
        EXPECT_TRUE(ReadFile(path) == old_) << path << " changed";
        EXPECT_EQ(fs::status(path).permissions(), OldMode);
    }

    TemporaryFolder folder_{"vornelik-faults"};
    const fs::path dir_ = folder_.Path();
    std::string err_;
    std::string old_;
};

}  // namespace

// Each write fails part-way or at the end; the target is left as it was and
// nothing is left beside it.
TEST_F(WriteFaults, FailedWriteKeepsTheTarget) {
    // The stream was taken as UTF-8 by its first letter, long before the fault.
    const std::string Contradicted =
        "vornelik-encode: <stdin>:40001:1: invalid UTF-8 sequence FF, though its first character beyond ASCII, "
        "'С' (U+0421), was UTF-8; if the text is windows-1251, give --from cp1251\n";
    struct Row {
        const char* name;
        std::string script;
        std::string target;  // as named on the command line
        std::string err;
    };
    const Row rows[] = {
        {"file size limit", "ulimit -f 8; \"$E\" big -o out.txt", "out.txt",
         "vornelik-encode: out.txt: File too large\n"},
        {"file size limit, in place", "ulimit -f 8; \"$E\" --lua --in-place out.txt", "out.txt",
         "vornelik-encode: out.txt: File too large\n"},
        {"late fault in the input", "{ cat big; printf '\\377'; } | \"$E\" -o out.txt", "out.txt",
         Contradicted},
        {"late fault, through a link", "ln -s out.txt link && { cat big; printf '\\377'; } | \"$E\" -o link", "link",
         Contradicted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OldTarget(dir_ / "out.txt");
        EXPECT_EQ(Shell(row.script), 1);
        EXPECT_EQ(err_, row.err);
        ExpectOldTarget(dir_ / "out.txt");
        EXPECT_EQ(fs::is_symlink(dir_ / row.target), row.target == "link");
        EXPECT_EQ(Listing(dir_), row.target == "link" ? "big link out.txt " : "big out.txt ");
        fs::remove(dir_ / "link");
    }
}

TEST_F(WriteFaults, TargetThatIsAFolder) {
    fs::create_directory(dir_ / "folder");
    EXPECT_EQ(Shell("\"$E\" big -o folder"), 1);
    EXPECT_EQ(err_, "vornelik-encode: folder: Is a directory\n");
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    EXPECT_EQ(Listing(dir_), "big folder ");
}

// A link is written through, as the shell's > does: the file it names is
// replaced, keeping its mode, and the link stays a link.
TEST_F(WriteFaults, LinkIsWrittenThrough) {
    fs::create_directory(dir_ / "real");
    OldTarget(dir_ / "real" / "out.txt");
    fs::create_symlink("real/out.txt", dir_ / "link");
    fs::create_symlink("link", dir_ / "link to link");
    fs::create_symlink("real/new.txt", dir_ / "dangling");
    EXPECT_EQ(Shell("printf 'я' | \"$E\" -o 'link to link' && printf 'а' | \"$E\" -o dangling"), 0);
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link") && fs::is_symlink(dir_ / "link to link") &&
                fs::is_symlink(dir_ / "dangling"));
    EXPECT_EQ(ReadFile(dir_ / "real" / "out.txt"), "\\255");
    EXPECT_EQ(fs::status(dir_ / "real" / "out.txt").permissions(), OldMode);
    EXPECT_EQ(ReadFile(dir_ / "real" / "new.txt"), "\\224");
    EXPECT_EQ(Listing(dir_ / "real"), "new.txt out.txt ");

    fs::create_symlink("loop", dir_ / "loop");
    EXPECT_EQ(Shell("printf 'я' | \"$E\" -o loop"), 1);
    EXPECT_EQ(err_, "vornelik-encode: loop: Too many levels of symbolic links\n");
}

// The folder's write permission is what stops the temporary file. Root
// passes every permission check, so as root the filter runs without that
// capability; where even so the folder can be written, there is no test.
TEST_F(WriteFaults, FolderThatCannotBeWritten) {
    fs::create_directory(dir_ / "locked");
    OldTarget(dir_ / "locked" / "out.txt");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string asUser =
        "W=; if [ \"$(id -u)\" = 0 ]; then W='setpriv --bounding-set=-dac_override,-dac_read_search'; fi; $W ";
    if (Shell(asUser + "sh -c ': > locked/probe'") == 0) GTEST_SKIP() << "the folder can be written even so";
    for (const char* command : {"\"$E\" big -o locked/out.txt", "\"$E\" --lua --in-place locked/out.txt"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Shell(asUser + command), 1);
        EXPECT_EQ(err_, "vornelik-encode: locked/out.txt: Permission denied\n");
        ExpectOldTarget(dir_ / "locked" / "out.txt");
        EXPECT_EQ(Listing(dir_ / "locked"), "out.txt ");
    }
}

// A small file system of its own, in a mount namespace of its own, where
// the machine lets an unprivileged user or root make one.
TEST_F(WriteFaults, FullFileSystem) {
    fs::create_directory(dir_ / "small");
    WriteFile(dir_ / "old", old_);
    // Room for the old script, not for its encoded form as well.
    const std::string mounted = "unshare -rm sh -c 'mount -t tmpfs -o size=4m tmpfs small && ";
    if (Shell(mounted + "true' 2>/dev/null") != 0) GTEST_SKIP() << "cannot mount a file system here";
    for (const char* command : {"\"$E\" big -o small/out.txt", "\"$E\" --lua --in-place small/out.txt"}) {
        SCOPED_TRACE(command);
        const int status = Shell(mounted + "cp old small/out.txt && chmod 640 small/out.txt && { " + command +
                                 "; echo $? > status; } && cp small/out.txt kept && stat -c %a small/out.txt > mode && "
                                 "ls -A small > left'");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadFile(dir_ / "status"), "1\n");
        EXPECT_EQ(err_, "vornelik-encode: small/out.txt: No space left on device\n");
        EXPECT_TRUE(ReadFile(dir_ / "kept") == old_);
        EXPECT_EQ(ReadFile(dir_ / "mode"), "640\n");
        EXPECT_EQ(ReadFile(dir_ / "left"), "out.txt\n");
    }
}

void WriteFaults::ExpectOutputRow(const OutputRow& row) {
    Shell(row.script);
    EXPECT_EQ(ReadFile(dir_ / "status"), std::to_string(row.status) + "\n");
    EXPECT_EQ(err_, row.err);
    if (fs::exists(dir_ / "head")) {
        EXPECT_EQ(ReadFile(dir_ / "head"), "\\209\\250\\2");
    }
    fs::remove(dir_ / "head");
}

// A reader that stops early ends the filter quietly, as it ends any Unix
// filter: by SIGPIPE (status 141 to the shell), even where the signal is
// ignored and the write fails instead. Other failed writes are errors.
TEST_F(WriteFaults, StandardOutput) {
    const OutputRow rows[] = {
        {"reader stops early", "{ \"$E\" big; echo $? > status; } | head -c 10 > head", 141, ""},
        {"reader stops early, SIGPIPE ignored",
         "trap '' PIPE; { \"$E\" big; echo $? > status; } | head -c 10 > head", 141, ""},
        {"full device", "\"$E\" big > /dev/full; echo $? > status", 1,
         "vornelik-encode: standard output: No space left on device\n"},
        {"help to a full device", "\"$E\" --help > /dev/full; echo $? > status", 1,
         "vornelik-encode: standard output: No space left on device\n"},
    };
    for (const OutputRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectOutputRow(row);
    }
}

// A program started with its standard output closed cannot write at all.
TEST_F(WriteFaults, StandardOutputClosed) {
    const OutputRow rows[] = {
        {"closed", "\"$E\" big >&-; echo $? > status", 1, "vornelik-encode: standard output: Bad file descriptor\n"},
        {"version, closed", "\"$E\" --version >&-; echo $? > status", 1,
         "vornelik-encode: standard output: Bad file descriptor\n"},
    };
    for (const OutputRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectOutputRow(row);
    }
}
