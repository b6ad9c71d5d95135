// HandWrittenScripts: Lua scripts written for the forms of strings, comments and long brackets that every Lua compiles.
#pragma once

#include <string>

struct Script {
    const char* Name;
    std::string Text;
    bool Modern;              // \x and \z, which Lua 5.1 reads otherwise
    bool CodePoints = false;  // \u{}, which Lua 5.2 refuses
};

inline const Script HandWritten[] = {
    {"letters and a digit after one", "local s = 'Привет, мир' .. \"я1\"\nprint(s)\n", false},
    {"escapes kept", "x = \"\\\"\\\\\\n\\065\\2я\\\r\nб\"\n", false},
    {"]] inside a short string", "x = \"]]я\" y = ']==]ж'", false},
    {"long string becomes quoted", "x = [[я 'q' \"q\" \\]]\ny = [==[\r\nа]]\n\rб]=]\n]==] z = 1", false},
    {"long string with nothing to escape", "x = [[\nabc]] .. [=[\"]=]", false},
    {"quote inside a long string", "f[[it's \"я\"]]", false},
    {"dropped break after a lone CR or LF", "f\r[[\nя]] f\n[[\rя]] error()", false},
    {"comments of every form", "--[[ я ]] x = 'я' --[ я\n--[= я\n--[==[\nя]]\n]==] y = 'б'", false},
    {"bracket inside brackets", "t = {} t[ [[я]] ] = 1 return t[ [=[я]=] ]", false},
    {"first line", "#!/usr/bin/lua я\nx = 'я'\n", false},
    {"modern escapes", "x = \"\\x41\\xCF\\z \n  я\\u{41F}\"", true, true},
    {"hex and skipped space", "x = '\\xD0\\xA2я\\z\r\n\t  \\x41'", true},
};
