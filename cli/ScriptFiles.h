// ScriptFiles: the Lua scripts below a folder, in the order they are worked on.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

// Whether the path names a folder, whose scripts are worked on; a path that
// cannot be looked at is not one, and fails later as a file.
bool IsDirectory(const std::string& path);

// A folder of the walk that could not be listed, with the system's error number.
struct UnlistedFolder {
    int Error;
};

// Every *.lua regular file below folder, sorted by path. Symbolic links are
// not followed, to files or to folders: a link may lead out of the tree or
// back into it. What excluded tells (a path met, whether it is a folder) is
// left out, and nothing below such a folder is looked at. Throws
// UnlistedFolder, and what excluded throws.
using Exclusion = std::function<bool(const std::string& path, bool isFolder)>;
std::vector<std::string> LuaScriptsBelow(const std::string& folder, const Exclusion& excluded = {});

}  // namespace cli
