// Fuzz target: Lua scripts against the real compilers. Whatever Lua 5.1, 5.2, 5.3, 5.4 or
// LuaJIT compiles still compiles, after --lua, to the same bytecode, debug information included,
// and so does --lua --decode followed by --lua; whatever one rejects, it rejects after --lua
// too, at the same line, unless the tool has refused the script with an error of its own. The
// tool reads the script as one --lua-version: as 5.4, which every Lua is held to, or as another
// version, which its own compiler is held to.
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp1251.h"
#include "fuzz/FuzzCheck.h"
#include "luasource/internal/LuaEscapes.h"
#include "luasource/ScriptRewriter.h"

namespace {

using codepage::Encoding;
using luasource::LuaVersion;
using luasource::ScriptMode;
using luasource::ScriptOptions;

// The few calls needed, looked up in each library. The three export the same
// names, so each is opened on its own (RTLD_LOCAL) and its own calls stay in it.
struct lua_State;
using Writer = int (*)(lua_State*, const void*, std::size_t, void*);

struct LuaLibrary {
    const char* Name = nullptr;
    LuaVersion Version = LuaVersion::Lua54;
    // What loading a script from a file skips before the compiler reads it:
    // Lua 5.2 to 5.4 a byte-order mark, and Lua 5.1 to 5.4 a first line that
    // starts with '#', up to its LF. LuaJIT's own lexer does both, for any
    // text, and ends that line at a CR as well.
    bool LoaderSkipsBom = false;
    bool LoaderSkipsFirstLine = false;
    lua_State* (*NewState)() = nullptr;
    void (*Close)(lua_State*) = nullptr;
    void (*SetTop)(lua_State*, int) = nullptr;
    const char* (*ToString)(lua_State*, int, std::size_t*) = nullptr;
    // Lua 5.1 has no mode argument, and so would load a binary chunk too.
    int (*LoadText)(lua_State*, const char*, std::size_t, const char*, const char*) = nullptr;
    int (*LoadAny)(lua_State*, const char*, std::size_t, const char*) = nullptr;
    // Lua 5.3 and 5.4 ask whether to strip debug information; the others keep it.
    int (*DumpKeeping)(lua_State*, Writer, void*, int) = nullptr;
    int (*Dump)(lua_State*, Writer, void*) = nullptr;
};

template <class F>
void Find(void* library, const char* symbol, F& function) {
    function = reinterpret_cast<F>(dlsym(library, symbol));
}

LuaLibrary Open(const char* name, const char* path, LuaVersion version, bool dumpHasStrip, bool skipsBom,
               bool skipsFirstLine) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) fuzz::Require(false, "the Lua library opens", dlerror());
    LuaLibrary lua;
    lua.Name = name;
    lua.Version = version;
    lua.LoaderSkipsBom = skipsBom;
    lua.LoaderSkipsFirstLine = skipsFirstLine;
    Find(library, "luaL_newstate", lua.NewState);
    Find(library, "lua_close", lua.Close);
    Find(library, "lua_settop", lua.SetTop);
    Find(library, "lua_tolstring", lua.ToString);
    Find(library, "luaL_loadbufferx", lua.LoadText);
    if (lua.LoadText == nullptr) Find(library, "luaL_loadbuffer", lua.LoadAny);
    if (dumpHasStrip)
        Find(library, "lua_dump", lua.DumpKeeping);
    else
        Find(library, "lua_dump", lua.Dump);
    fuzz::Require(lua.NewState && lua.Close && lua.SetTop && lua.ToString && (lua.LoadText || lua.LoadAny) &&
                      (lua.DumpKeeping || lua.Dump),
                  "the Lua library has every call", name);
    return lua;
}

const std::vector<LuaLibrary>& Luas() {
    static const std::vector<LuaLibrary> luas = {
        Open("Lua 5.1", VORNELIK_LUA51_LIBRARY, LuaVersion::Lua51, false, false, true),
        Open("Lua 5.2", VORNELIK_LUA52_LIBRARY, LuaVersion::Lua52, false, true, true),
        Open("Lua 5.3", VORNELIK_LUA53_LIBRARY, LuaVersion::Lua53, true, true, true),
        Open("Lua 5.4", VORNELIK_LUA54_LIBRARY, LuaVersion::Lua54, true, true, true),
        Open("LuaJIT", VORNELIK_LUAJIT_LIBRARY, LuaVersion::LuaJit, false, false, false),
    };
    return luas;
}

// What one compile gives: the bytecode, or the line of the error.
struct Compiled {
    bool Ok = false;
    std::string Bytecode;
    std::string Error;
    std::string Line;  // "script:LINE:" of the error
};

int Collect(lua_State*, const void* p, std::size_t size, void* bytecode) {
    static_cast<std::string*>(bytecode)->append(static_cast<const char*>(p), size);
    return 0;
}

// One state for every compile of one input: LuaJIT orders some constants
// by the identity of strings in its state, so only dumps of one state compare.
class Compiler {
public:
    explicit Compiler(const LuaLibrary& lua) : lua_(lua), state_(lua.NewState()) {}
    ~Compiler() { lua_.Close(state_); }
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Nothing when this Lua would take the text for a binary chunk.
    std::optional<Compiled> Compile(std::string script) {
        AsReadFromFile(script);
        if (lua_.LoadText == nullptr && script.starts_with("\x1B")) return std::nullopt;
        const int status = lua_.LoadText != nullptr
                               ? lua_.LoadText(state_, script.data(), script.size(), "=script", "t")
                               : lua_.LoadAny(state_, script.data(), script.size(), "=script");
        Compiled compiled;
        if (status != 0) {
            std::size_t length = 0;
            const char* message = lua_.ToString(state_, -1, &length);
            compiled.Error.assign(message != nullptr ? message : "", length);
            compiled.Line = compiled.Error.substr(0, compiled.Error.find(':', 7) + 1);
        } else {
            compiled.Ok = true;
            if (lua_.DumpKeeping != nullptr)
                lua_.DumpKeeping(state_, Collect, &compiled.Bytecode, 0);
            else
                lua_.Dump(state_, Collect, &compiled.Bytecode);
        }
        lua_.SetTop(state_, -2);
        return compiled;
    }

private:
    // The first line's LF stays, so that the lines keep their numbers.
    void AsReadFromFile(std::string& script) const {
        if (lua_.LoaderSkipsBom && script.starts_with("\xEF\xBB\xBF")) script.erase(0, 3);
        if (lua_.LoaderSkipsFirstLine && script.starts_with("#"))
            script.erase(0, std::min(script.find('\n'), script.size()));
    }

    const LuaLibrary& lua_;
    lua_State* state_;
};

struct Rewritten {
    bool Failed = false;
    std::string Output;
    std::string Messages;  // findings, then the error
};

Rewritten Rewrite(std::string_view script, const ScriptOptions& options) {
    Rewritten result;
    luasource::ScriptRewriter rewriter(options);
    const auto keep = [&] {
        for (const luasource::Finding& finding : rewriter.TakeFindings())
            result.Messages += std::to_string(finding.Where.Line) + ":" + std::to_string(finding.Where.Column) +
                               ": " + finding.Message + "\n";
    };
    try {
        result.Output = rewriter.Feed(script);
        keep();
        result.Output += rewriter.Finish();
        keep();
    } catch (const codepage::TextFault& error) {
        keep();
        result.Messages += error.what();
        result.Failed = true;
    }
    return result;
}

ScriptOptions Options(Encoding stored, Encoding strings, ScriptMode mode, LuaVersion version) {
    return {.Encodings = {.From = stored, .To = stored, .Strings = strings}, .Mode = mode, .Version = version};
}

// The version the tool reads a script as, picked by the first byte's
// quotient: 5.4 first, so that a byte below 3 reads as the tool always has.
constexpr LuaVersion Versions[] = {LuaVersion::Lua54, LuaVersion::Lua51, LuaVersion::Lua52, LuaVersion::Lua53,
                                   LuaVersion::LuaJit};

// Every Lua is held to what the tool does reading as 5.4, which changes no
// escape that any of them reads; read as another version, the tool is held
// to that version's compiler alone.
bool Judges(const LuaLibrary& lua, LuaVersion version) {
    return version == LuaVersion::Lua54 || lua.Version == version;
}

// The ways a script is stored and what its strings hold: the script as the
// compiler reads it is the stored one, or, for UTF-8 text with windows-1251
// strings, the whole text in windows-1251.
struct Setting {
    const char* Name;
    Encoding Stored;
    Encoding Strings;
};
constexpr Setting Settings[] = {
    {"UTF-8 with UTF-8 strings", Encoding::Utf8, Encoding::Utf8},
    {"windows-1251 throughout", Encoding::Cp1251, Encoding::Cp1251},
    {"UTF-8 with windows-1251 strings", Encoding::Utf8, Encoding::Cp1251},
};

std::string Context(const LuaLibrary& lua, const Setting& setting, LuaVersion version, std::string_view script) {
    return std::string(lua.Name) + ", " + setting.Name + ", read as " + std::string(luasource::NameOf(version)) +
           ", script " + fuzz::Shown(script, 400);
}

void CheckUnderOneLua(const LuaLibrary& lua, Compiler& compiler, const std::optional<Compiled>& original,
                      const Setting& setting, LuaVersion version, std::string_view script, const Rewritten& encoded) {
    if (!original) return;
    const std::string context = Context(lua, setting, version, script);
    // Code outside strings is left in its own encoding; a script with
    // non-ASCII code then reads differently from the converted original.
    const bool comparable =
        setting.Stored == setting.Strings || encoded.Messages.find("outside strings") == std::string::npos;
    const std::optional<Compiled> after = compiler.Compile(encoded.Output);
    if (!original->Ok) {
        // Lua 5.1 alone refuses [[ inside a long bracket; the tool reads the
        // script as the later versions do, so the string it rewrites may let
        // Lua 5.1 read on past the place it stopped before.
        if (original->Error.find("nesting of [[...]] is deprecated") != std::string::npos) return;
        fuzz::Require(!after->Ok && after->Line == original->Line,
                      "a script rejected is rejected after --lua at the same line",
                      context + "\n  before: " + original->Error + "\n  after:  " +
                          (after->Ok ? "compiles" : after->Error) + "\n  encoded " + fuzz::Shown(encoded.Output, 400));
        return;
    }
    if (!comparable) return;
    fuzz::Require(after->Ok && after->Bytecode == original->Bytecode, "--lua compiles to the same bytecode",
                  context + "\n  encoded " + fuzz::Shown(encoded.Output, 400) + "\n  " +
                      (after->Ok ? "bytecode differs" : after->Error));

    // Lua 5.1 reads \xHH as the letter x and what follows; read as a later
    // version, --lua --decode takes it for a byte.
    if (!luasource::ReadsHexAndSkip(lua.Version) && luasource::ReadsHexAndSkip(version) &&
        script.find("\\x") != std::string_view::npos)
        return;
    const std::string stored(script);
    for (const std::string* text : {&encoded.Output, &stored}) {
        const Rewritten decoded = Rewrite(*text, Options(setting.Stored, setting.Strings, ScriptMode::Decode, version));
        if (decoded.Failed) continue;
        const Rewritten again =
            Rewrite(decoded.Output, Options(setting.Stored, setting.Strings, ScriptMode::Encode, version));
        fuzz::Require(!again.Failed, "a decoded script encodes", context + "\n" + again.Messages);
        const std::optional<Compiled> round = compiler.Compile(again.Output);
        fuzz::Require(round->Ok && round->Bytecode == original->Bytecode,
                      "--lua --decode then --lua compiles to the same bytecode",
                      context + "\n  decoded " + fuzz::Shown(decoded.Output, 400) + "\n  encoded again " +
                          fuzz::Shown(again.Output, 400));
    }
}

// Lua 5.1 and 5.4 end a first line that starts with '#' at its LF, LuaJIT at
// a CR as well, and the tool reads it as LuaJIT does: what stands between
// such a CR and the LF is code to one and a line skipped to the others.
bool FirstLineEndsApart(std::string_view script) {
    if (script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);
    if (!script.starts_with("#")) return false;
    const std::size_t cr = script.find('\r');
    return cr != std::string_view::npos && cr < script.find('\n');
}

}  // namespace

// The first byte picks how the script is stored and the version it is read
// as; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Setting& setting = Settings[data[0] % std::size(Settings)];
    const LuaVersion version = Versions[data[0] / std::size(Settings) % std::size(Versions)];
    const std::string script(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (FirstLineEndsApart(script)) return 0;
    std::string asRead = script;
    if (setting.Stored != setting.Strings) {
        try {
            asRead = codepage::Utf8ToCp1251(script);
        } catch (const codepage::TextFault&) {
            return 0;  // not a text of the code page; the tool refuses it too
        }
    }
    const Rewritten encoded = Rewrite(script, Options(setting.Stored, setting.Strings, ScriptMode::Encode, version));
    if (!encoded.Failed) {
        const Rewritten check =
            Rewrite(encoded.Output, Options(setting.Stored, setting.Strings, ScriptMode::Check, version));
        fuzz::Require(check.Messages.find("would be escaped") == std::string::npos,
                      "a check of the encoded script finds no literal to escape",
                      std::string(setting.Name) + ", script " + fuzz::Shown(script, 400) + "\n" + check.Messages);
    }
    std::vector<std::unique_ptr<Compiler>> compilers;
    std::vector<std::optional<Compiled>> originals;
    bool everyoneCompilesIt = true;
    for (const LuaLibrary& lua : Luas()) {
        compilers.push_back(std::make_unique<Compiler>(lua));
        originals.push_back(Judges(lua, version) ? compilers.back()->Compile(asRead) : std::nullopt);
        const std::optional<Compiled>& original = originals.back();
        if (Judges(lua, version)) everyoneCompilesIt &= original && original->Ok;
    }
    if (encoded.Failed) {
        // The tool refuses for faults of encoding or escapes it will not
        // guess at. Where the versions part (as on where a first line that
        // starts with # ends), it reads as one of them does and may call a
        // string unfinished that another never reaches; a script that every
        // version compiles has nothing unfinished.
        const bool unfinished = encoded.Messages.find(": unfinished ") != std::string::npos;
        fuzz::Require(!unfinished || !everyoneCompilesIt, "a script every Lua compiles is not called unfinished",
                      std::string(setting.Name) + ", script " + fuzz::Shown(script, 400) + "\n" + encoded.Messages);
        return 0;
    }
    for (std::size_t i = 0; i < compilers.size(); ++i)
        CheckUnderOneLua(Luas()[i], *compilers[i], originals[i], setting, version, script, encoded);
    return 0;
}
