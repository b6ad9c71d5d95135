// ScriptFiles: the Lua scripts below a folder, in the order they are worked on.
#pragma once

#include <string>
#include <vector>

// Every *.lua regular file below folder, sorted by path. Symbolic links are
// not followed, to files or to folders: a link may lead out of the tree or
// back into it. Throws std::filesystem::filesystem_error.
std::vector<std::string> LuaScriptsBelow(const std::string& folder);
