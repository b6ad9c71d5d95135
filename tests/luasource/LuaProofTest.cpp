// The rewritten scripts compile to the same bytecode as the originals, debug
// information and line numbers included, under the Lua this binary is built
// with, read as that Lua reads them; and each escape holds what that Lua's
// own compiler makes of it, or is refused where that compiler refuses it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "luasource/internal/LuaEscapes.h"
#include "luasource/ScriptLiterals.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/RewriteSupport.h"
#include "tests/luasource/ScriptGenerator.h"

namespace {

using codepage::Encoding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

const luasource::LuaVersion ThisLua = *luasource::LuaVersionNamed(VORNELIK_LUA_VERSION);
const bool ReadsModernEscapes = luasource::ReadsHexAndSkip(ThisLua);
const bool ReadsCodePoints = luasource::ReadsCodePoints(ThisLua);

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

    // What the chunk returns, or the compiler's message when it refuses it.
    struct Outcome {
        bool Compiled = false;
        std::string Text;
    };
    Outcome Run(const std::string& script) {
        if (luaL_loadbuffer(state_, script.data(), script.size(), "=script") != 0) {
            Outcome refused{false, lua_tostring(state_, -1)};
            lua_pop(state_, 1);
            return refused;
        }
        lua_call(state_, 0, 1);
        std::size_t size = 0;
        const char* value = lua_tolstring(state_, -1, &size);
        Outcome run{true, std::string(value, size)};
        lua_pop(state_, 1);
        return run;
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
// A script with escapes this Lua reads as text is told of, so its check is
// not clean: cleanCheck says whether it must be.
void ExpectSameBytecode(Compiler& lua, const std::string& utf8, Encoding from, Encoding strings, bool transcode,
                        bool cleanCheck = true) {
    SCOPED_TRACE(std::string("stored as ") + (from == Encoding::Utf8 ? "UTF-8" : "windows-1251") + ", strings in " +
                 (strings == Encoding::Utf8 ? "UTF-8" : "windows-1251"));
    const std::optional<std::string> original = lua.Dump(Stored(utf8, strings));
    ASSERT_TRUE(original.has_value()) << "the generated script does not compile:\n" << utf8;

    const ScriptOptions encode{
        .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Encode, .Version = ThisLua};
    const Rewritten encoded = Rewrite(Stored(utf8, from), encode);
    ASSERT_FALSE(encoded.Failed) << encoded.Messages.back() << "\n" << utf8;
    EXPECT_EQ(lua.Dump(encoded.Output), original) << utf8 << "\n---\n" << encoded.Output;
    EXPECT_EQ(Rewrite(Stored(utf8, from), encode, 7).Output, encoded.Output);

    const ScriptOptions check{
        .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Check, .Version = ThisLua};
    if (cleanCheck) {
        EXPECT_EQ(Rewrite(encoded.Output, check).Messages, std::vector<std::string>{}) << encoded.Output;
    }

    const ScriptOptions decode{
        .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Decode, .Version = ThisLua};
    const Rewritten decoded = Rewrite(encoded.Output, decode);
    EXPECT_EQ(lua.Dump(Rewrite(decoded.Output, encode).Output), original) << decoded.Output;

    if (transcode) {
        const ScriptOptions across{
            .Encodings = {.From = from, .To = Other(from), .Strings = strings},
            .Mode = ScriptMode::Encode,
            .Version = ThisLua};
        EXPECT_EQ(lua.Dump(Rewrite(Stored(utf8, from), across).Output), original);
    }
}

TEST(LuaProof, HandWrittenScripts) {
    Compiler lua;
    for (const Script& script : HandWritten) {
        if ((script.Modern && !ReadsModernEscapes) || (script.CodePoints && !ReadsCodePoints)) continue;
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
                .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Encode, .Version = ThisLua};
            const Rewritten encoded = Rewrite(mark + Stored(script, from), encode);
            EXPECT_TRUE(encoded.Output.starts_with(mark));
            EXPECT_EQ(lua.Dump(encoded.Output), lua.Dump(Stored(script, strings)));
            const ScriptOptions check{
                .Encodings = {.From = from, .To = from, .Strings = strings}, .Mode = ScriptMode::Check, .Version = ThisLua};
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
        kind.CodePoints = ReadsCodePoints;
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

// Scripts written with the escapes that later Luas have, read by a Lua that
// lacks some: where it compiles them at all, it reads them as text (or 5.2
// refuses \u{}), and escaping or decoding must keep what it reads.
TEST(LuaProof, EscapesThisLuaLacks) {
    if (ReadsCodePoints) GTEST_SKIP() << "this Lua has every escape the others have";
    Compiler lua;
    ScriptGenerator generator(20261216);
    int compiled = 0;
    for (int i = 0; i < 3000 && !testing::Test::HasFailure(); ++i) {
        const std::string script = generator.Script({.Modern = true, .CodePoints = true, .Cp1251Only = true});
        if (!lua.Dump(script)) continue;
        ++compiled;
        SCOPED_TRACE("script " + std::to_string(i));
        for (Encoding from : {Encoding::Utf8, Encoding::Cp1251})
            for (Encoding strings : {Encoding::Utf8, Encoding::Cp1251})
                ExpectSameBytecode(lua, script, from, strings, true, false);
    }
    EXPECT_GT(compiled, 100) << "too few scripts compiled to prove anything";
}

// One escape in a literal, after a letter that is escaped with it.
struct EscapeRow {
    const char* Name;
    const char* Escape;
};

const EscapeRow EscapeRows[] = {
    {"hex letter", "\\x41"},
    {"hex byte of a Cyrillic letter", "\\xCF\\xF0\\xE8"},
    {"hex in small letters", "\\xcf"},
    {"hex with one digit", "\\x4"},
    {"hex with no digit", "\\xG1"},
    {"hex cut by the quote", "\\x"},
    {"skipped spaces", "\\z  a"},
    {"skipped line break", "\\z\n  b"},
    {"skip before a letter", "\\zя"},
    {"code point", "\\u{41F}"},
    {"code point in small letters", "\\u{41f}"},
    {"code point with leading zeros", "\\u{0000000000041}"},
    {"code point zero", "\\u{0}"},
    {"largest two-byte code", "\\u{7FF}"},
    {"a surrogate", "\\u{D800}"},
    {"largest code point", "\\u{10FFFF}"},
    {"past the largest code point", "\\u{110000}"},
    {"largest 31-bit code", "\\u{7FFFFFFF}"},
    {"past 31 bits", "\\u{80000000}"},
    {"far past 31 bits", "\\u{FFFFFFFFFF}"},
    {"code point without braces", "\\u41F"},
    {"code point without digits", "\\u{}"},
    {"code point left open", "\\u{41F"},
    {"unknown letter", "\\q"},
    {"unknown capital", "\\X41"},
    {"unknown space", "\\ "},
    {"unknown brace", "\\{"},
    {"backslash before a letter", "\\я"},
    {"backslash before a control byte", "\\\x01"},
    {"decimal", "\\065"},
    {"decimal then a digit", "\\0651"},
    {"decimal of a letter", "\\207\\240"},
    {"decimal eight", "\\8"},
    {"decimal past a byte", "\\256"},
    {"named escapes", "\\a\\b\\f\\n\\r\\t\\v\\\\\\\"\\'"},
    {"escaped line break", "\\\r\n"},
};

// The line of the compiler's message: "script:LINE: ...".
std::size_t LineOf(const std::string& message) {
    return static_cast<std::size_t>(std::stoul(message.substr(message.find(':') + 1)));
}

std::vector<luasource::Finding> SyntaxFindings(const luasource::ScriptLiterals& read) {
    std::vector<luasource::Finding> found;
    for (const luasource::Finding& finding : read.Findings)
        if (finding.Kind == luasource::FindingKind::Syntax) found.push_back(finding);
    return found;
}

// What the literal view says the string holds is what the compiler's
// constant holds; where the compiler refuses the escape, the view has a
// syntax finding on the same line; escaping and decoding keep the bytecode.
TEST(LuaProof, EscapesAsThisLuaReadsThem) {
    Compiler lua;
    for (const EscapeRow& row : EscapeRows) {
        SCOPED_TRACE(row.Name);
        const std::string script = std::string("local a = 1\nreturn \"я") + row.Escape + "б\"\n";
        const Compiler::Outcome host = lua.Run(script);
        const ScriptOptions utf8{
            .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Utf8}, .Version = ThisLua};
        const luasource::ScriptLiterals read = luasource::ReadLiterals(script, utf8);
        ASSERT_FALSE(read.Literals.empty());
        const std::vector<luasource::Finding> syntax = SyntaxFindings(read);
        if (!host.Compiled) {
            ASSERT_FALSE(syntax.empty()) << host.Text;
            EXPECT_EQ(syntax.front().Where.Line, LineOf(host.Text)) << host.Text;
            continue;
        }
        EXPECT_TRUE(syntax.empty()) << syntax.front().Message;
        EXPECT_EQ(read.Literals.front().Value, host.Text);
        ExpectSameBytecode(lua, script, Encoding::Utf8, Encoding::Utf8, true, false);
        ExpectSameBytecode(lua, script, Encoding::Cp1251, Encoding::Cp1251, true, false);
        // Decoding alone changes no byte the strings hold.
        const ScriptOptions decode{.Encodings = utf8.Encodings, .Mode = ScriptMode::Decode, .Version = ThisLua};
        EXPECT_EQ(lua.Dump(Rewrite(script, decode).Output), lua.Dump(script));
    }
}

}  // namespace
