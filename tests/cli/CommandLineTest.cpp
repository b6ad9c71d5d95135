#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vornelik-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the filter in the test's own folder, with input on standard input.
    Result Run(const std::string& args, const std::string& input = "") {
        WriteFile(dir_ / "stdin", input);
        const std::string command =
            "cd '" + dir_.string() + "' && '" VORNELIK_ENCODE "' " + args + " <stdin >stdout 2>stderr";
        const int raw = std::system(command.c_str());
        Result result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadFile(dir_ / "stdout");
        result.err = ReadFile(dir_ / "stderr");
        fs::remove(dir_ / "stdin");
        fs::remove(dir_ / "stdout");
        fs::remove(dir_ / "stderr");
        return result;
    }

    // The names in the test's folder, so a test can see that nothing was left behind.
    std::string Listing() const {
        std::string names;
        for (const auto& entry : fs::directory_iterator(dir_)) names += entry.path().filename().string() + " ";
        return names;
    }

    fs::path dir_;
};

struct Row {
    const char* name;
    std::string args;
    std::string input;
    int status;
    std::string out;
    std::string err;
};

const std::string Try = "Try 'vornelik-encode --help' for more information.\n";

const Row Rows[] = {
    {"default UTF-8", "", "Привет, world!\r\n", 0, "\\207\\240\\232\\226\\229\\242, world!\\013\\010", ""},
    {"LF alone", "-", "я\n", 0, "\\255\\010", ""},
    {"windows-1251", "--from cp1251", "\xB9\xC0\t", 0, "\xB9\\192\\009", ""},
    {"alias, any case, to UTF-8", "--from=Windows-1251 --to utf-8", "\xB9\xC0", 0, "№\\192", ""},
    {"UTF-8 to windows-1251", "--to cp1251", "№я", 0, "\xB9\\255", ""},
    {"decode", "--decode", "\\207\\240\\013\\010 №\\256", 0, "Пр\r\n №\\256", ""},
    {"decode windows-1251 to UTF-8", "--decode --from cp1251 --to utf-8", "\\168\\152", 0, "Ё\u0098", ""},
    {"version", "--version", "", 0, "vornelik-encode " VORNELIK_VERSION "\n", ""},
    {"invalid UTF-8", "", "ab\n\xC3(", 1, "", "vornelik-encode: <stdin>:2:1: invalid UTF-8 sequence C3 28\n"},
    {"no windows-1251 form", "", "ж中", 1, "", "vornelik-encode: <stdin>:1:2: U+4E2D has no windows-1251 form\n"},
    {"missing file", "missing.txt", "", 1, "", "vornelik-encode: missing.txt: No such file or directory\n"},
    {"unknown option", "--bogus", "", 2, "", "vornelik-encode: unknown option '--bogus'\n" + Try},
    {"unknown encoding", "--to koi8-r", "", 2, "",
     "vornelik-encode: unknown encoding 'koi8-r' (use utf-8, cp1251 or windows-1251)\n" + Try},
    {"missing value", "--from", "", 2, "", "vornelik-encode: option '--from' needs a value\n" + Try},
    {"missing output name", "-o", "", 2, "", "vornelik-encode: option '-o' needs a value\n" + Try},
};

}  // namespace

TEST_F(CommandLine, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        const Result result = Run(row.args, row.input);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
    }
}

TEST_F(CommandLine, HelpGoesToStandardOutput) {
    const Result result = Run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: vornelik-encode [--from ENC] [--to ENC] [--decode] [-o FILE] [FILE...]\n", 0),
              0u);
    EXPECT_NE(result.out.find("<stdin>"), std::string::npos);
}

TEST_F(CommandLine, FilesInOrderWithStandardInputBetween) {
    WriteFile(dir_ / "a", "а");
    WriteFile(dir_ / "b", "б");
    const Result result = Run("a - b", "-");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\\224-\\225");
}

// 64 KiB is the filter's read size; each row puts something across it.
TEST_F(CommandLine, ReadsSplitInsideCharactersAndEscapes) {
    const std::string pad(65535, 'a');
    struct Split {
        const char* name;
        std::string args;
        std::string input;
        std::string out;
        std::string err;
    };
    const Split splits[] = {
        {"letter", "", pad + "я", pad + "\\255", ""},
        {"CR LF", "", pad + "\r\n", pad + "\\013\\010", ""},
        {"escape", "--decode", pad.substr(1) + "\\192", pad.substr(1) + "А", ""},
        // What went out before the fault stays out; only -o can take it back.
        {"fault after the cut", "", pad + "\xC3(", "",
         "vornelik-encode: <stdin>:1:65536: invalid UTF-8 sequence C3 28\n"},
    };
    for (const Split& split : splits) {
        SCOPED_TRACE(split.name);
        const Result result = Run(split.args, split.input);
        EXPECT_EQ(result.err, split.err);
        EXPECT_EQ(result.status, split.err.empty() ? 0 : 1);
        if (split.err.empty()) {
            EXPECT_TRUE(result.out == split.out) << "output differs, " << result.out.size() << " bytes";
        }
    }
}

TEST_F(CommandLine, OutputFileIsWrittenWholeOrNotAtAll) {
    // A new file, then the same file replaced.
    EXPECT_EQ(Run("-o out.txt", "я").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\255");
    EXPECT_EQ(Run("-oout.txt", "а").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\224");

    // Failures late in the input keep the old content and leave nothing beside it.
    const std::string late = std::string(200000, 'x') + "\xFF";
    EXPECT_EQ(Run("-o out.txt", late).status, 1);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\224");
    WriteFile(dir_ / "good", "good");
    EXPECT_EQ(Run("-o out.txt good missing", "").status, 1);
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\\224");
    EXPECT_EQ(Listing().size(), std::string("good out.txt ").size()) << Listing();

    // No new file when the first run already fails.
    EXPECT_EQ(Run("-o new.txt", "\xFF").status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "new.txt"));

    // The input may be the output: it is read before it is replaced.
    WriteFile(dir_ / "self", "я");
    EXPECT_EQ(Run("-o self self").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "self"), "\\255");
}
