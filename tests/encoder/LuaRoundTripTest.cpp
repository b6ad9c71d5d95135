/*
 * Proves the encoding against real Lua interpreters. ReadBackThrough writes the encoded text as a
 * chunk, runs the interpreter through a pipe and collects its output, which must equal the
 * original bytes. The test does this with random texts for three interpreters, so they must be
 * installed and on the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "encoder/EncodeForLua.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Writes `return "<encoded>"` to a file, has the interpreter load it and
// write the string back out, and returns exactly what came out.
std::string ReadBackThrough(const std::string& interpreter, const AnsiText& encoded) {
    const TemporaryFolder folder("vornelik-lua");
    const auto chunk = folder.Path() / "chunk.lua";
    if (!WriteFile(chunk, "return \"" + encoded + "\"")) ADD_FAILURE() << "cannot write " << chunk;
    // The single quotes keep the shell from touching the double quotes inside. io.write adds no
    // newline, which print would, so the output can be compared byte for byte.
    const std::string command = interpreter + " -e 'io.write(dofile(\"" + chunk.string() + "\"))'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
        // A shell that cannot find the interpreter exits with a nonzero status, so a missing one
        // fails the test here.
        EXPECT_EQ(::pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    return output;
}

}  // namespace

TEST(LuaRoundTrip, InterpretersReadBackTheExactBytes) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (const char* interpreter : {"lua5.1", "lua5.4", "luajit"}) {
        for (int i = 0; i < 15; ++i) {
            AnsiText text(length(random), '\0');
            // Quote and backslash are drawn again because the encoder copies both: the first would
            // end the literal in the chunk and the second would start an escape.
            for (char& c : text)
                do c = static_cast<char>(byte(random));
                while (c == '"' || c == '\\');
            const std::string back = ReadBackThrough(interpreter, EncodeForLua(text));
            ASSERT_EQ(back, text) << interpreter << ", text " << i;
        }
    }
}
