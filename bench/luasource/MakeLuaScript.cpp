// make_lua_script: writes a Lua script of the given size in megabytes, in UTF-8, for timing the Lua mode.
#include <cstdio>
#include <cstdlib>

#include "bench/luasource/LuaScript.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_lua_script MEGABYTES > FILE.lua\n");
        return 2;
    }
    const std::string script = MakeLuaScript(std::strtoull(argv[1], nullptr, 10) << 20);
    return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() ? 0 : 1;
}
