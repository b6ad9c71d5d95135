// The rewritten scripts compile to the same bytecode as the originals, debug
// information and line numbers included, under the Lua this binary is built with.
#include <gtest/gtest.h>

#include <optional>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/RewriteSupport.h"
#include "tests/luasource/ScriptGenerator.h"

namespace {

using codepage::Encoding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

#if defined(LUAJIT_VERSION) || LUA_VERSION_NUM >= 502
constexpr bool ReadsModernEscapes = true;
#else
constexpr bool ReadsModernEscapes = false;
#endif

// One state for every dump: LuaJIT orders some constants by the identity of
// strings in its state, so only dumps made in one state compare.
class Compiler {
public:
    Compiler() : state_(luaL_newstate()) {}
    ~Compiler() { lua_close(state_); }
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // The bytecode, or nothing when this Lua refuses the script.
    std::optional<std::string> Dump(std::string script) {
        AsReadFromFile(script);
        if (luaL_loadbuffer(state_, script.data(), script.size(), "=script") != 0) {
            lua_pop(state_, 1);
            return std::nullopt;
        }
        std::string bytecode;
#if LUA_VERSION_NUM >= 503
        lua_dump(state_, Collect, &bytecode, 0);
#else
        lua_dump(state_, Collect, &bytecode);
#endif
        lua_pop(state_, 1);
        return bytecode;
    }

private:
    static int Collect(lua_State*, const void* p, size_t size, void* bytecode) {
        static_cast<std::string*>(bytecode)->append(static_cast<const char*>(p), size);
        return 0;
    }

    // What loading the script from a file skips: the byte-order mark, and a
    // first line that starts with '#', whose line break stays.
    static void AsReadFromFile(std::string& script) {
        if (script.starts_with("\xEF\xBB\xBF")) script.erase(0, 3);
        if (script.starts_with("#")) script.erase(0, script.find('\n') == std::string::npos ? script.size() : script.find('\n'));
    }

    lua_State* state_;
};

std::string Stored(const std::string& utf8, Encoding encoding) {
    return encoding == Encoding::Utf8 ? utf8 : codepage::Utf8ToCp1251(utf8);
}

Encoding Other(Encoding encoding) { return encoding == Encoding::Utf8 ? Encoding::Cp1251 : Encoding::Utf8; }

// Encoding, encoding into the other file encoding, and decoding then encoding
// all compile to the bytecode of the original read as the strings' encoding.
void ExpectSameBytecode(Compiler& lua, const std::string& utf8, Encoding from, Encoding strings, bool transcode) {
    SCOPED_TRACE(std::string("stored as ") + (from == Encoding::Utf8 ? "UTF-8" : "windows-1251") + ", strings in " +
                 (strings == Encoding::Utf8 ? "UTF-8" : "windows-1251"));
    const std::optional<std::string> original = lua.Dump(Stored(utf8, strings));
    ASSERT_TRUE(original.has_value()) << "the generated script does not compile:\n" << utf8;

    const ScriptOptions encode{.Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Encode};
    const Rewritten encoded = Rewrite(Stored(utf8, from), encode);
    ASSERT_FALSE(encoded.Failed) << encoded.Messages.back() << "\n" << utf8;
    EXPECT_EQ(lua.Dump(encoded.Output), original) << utf8 << "\n---\n" << encoded.Output;
    EXPECT_EQ(Rewrite(Stored(utf8, from), encode, 7).Output, encoded.Output);

    const ScriptOptions check{.Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Check};
    EXPECT_EQ(Rewrite(encoded.Output, check).Messages, std::vector<std::string>{}) << encoded.Output;

    const ScriptOptions decode{.Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Decode};
    const Rewritten decoded = Rewrite(encoded.Output, decode);
    EXPECT_EQ(lua.Dump(Rewrite(decoded.Output, encode).Output), original) << decoded.Output;

    if (transcode) {
        const ScriptOptions across{
            .Encodings = {.From = from, .To = Other(from), .Strings = strings}, .Mode = ScriptMode::Encode};
        EXPECT_EQ(lua.Dump(Rewrite(Stored(utf8, from), across).Output), original);
    }
}

TEST(LuaProof, HandWrittenScripts) {
    Compiler lua;
    for (const Script& script : HandWritten) {
        if (script.Modern && !ReadsModernEscapes) continue;
        SCOPED_TRACE(script.Name);
        for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
            for (Encoding strings : {Encoding::Utf8, Encoding::Cp1251})
                ExpectSameBytecode(lua, script.Text, from, strings, true);
    }
}

// A byte-order mark stays, and is what a check of the result still reports.
// Its bytes open a windows-1251 script too (saved as UTF-8 with a mark, then
// named windows-1251), and the loaders skip them there as well.
TEST(LuaProof, ByteOrderMark) {
    Compiler lua;
    const std::string mark = "\xEF\xBB\xBF";
    const std::string script = "#!/usr/bin/lua я [[\nx = 'я' .. [[б]]\n-- ]]\n";
    for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
        for (Encoding strings : {Encoding::Utf8, Encoding::Cp1251}) {
            SCOPED_TRACE(std::string(from == Encoding::Utf8 ? "UTF-8" : "windows-1251") + " script");
            const ScriptOptions encode{
                .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Encode};
            const Rewritten encoded = Rewrite(mark + Stored(script, from), encode);
            EXPECT_TRUE(encoded.Output.starts_with(mark));
            EXPECT_EQ(lua.Dump(encoded.Output), lua.Dump(Stored(script, strings)));
            const ScriptOptions check{
                .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Check};
            EXPECT_EQ(Rewrite(encoded.Output, check).Messages,
                      std::vector<std::string>{"1:1: byte-order mark (Lua 5.1 cannot load a script that starts with one)"});
        }
}

// Thousands of scripts from a fixed seed, so a failure comes back on every run.
TEST(LuaProof, GeneratedScripts) {
    Compiler lua;
    ScriptGenerator generator(20261215);
    for (int i = 0; i < 3000 && !testing::Test::HasFailure(); ++i) {
        ScriptGenerator::Kind kind;
        kind.Modern = ReadsModernEscapes && i % 2 == 0;
        kind.Cp1251Only = i % 5 != 0;
        const std::string script = generator.Script(kind);
        SCOPED_TRACE("script " + std::to_string(i));
        if (kind.Cp1251Only) {
            for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
                for (Encoding strings : {Encoding::Utf8, Encoding::Cp1251})
                    ExpectSameBytecode(lua, script, from, strings, true);
        } else {
            ExpectSameBytecode(lua, script, Encoding::Utf8, Encoding::Utf8, false);
        }
    }
}

}  // namespace
