#include "cli/ScriptFiles.h"

#include <algorithm>
#include <string_view>

#include "cli/System.h"

namespace cli {

namespace {

// "a.lua", but not ".lua", which is a name with no extension.
bool IsScriptName(std::string_view name) {
    constexpr std::string_view extension = ".lua";
    return name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension;
}

void Walk(const std::string& folder, const Exclusion& excluded, std::vector<std::string>& scripts) {
    std::vector<FolderEntry> entries;
    if (const int error = CurrentSystem().ListFolder(folder, entries); error != 0) throw UnlistedFolder{error};
    // In the order of their names, so that a fault met on the way is the same one every run.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    for (const FolderEntry& entry : entries) {
        if (entry.Type == FolderEntry::Kind::Folder) {
            if (!(excluded && excluded(entry.Path, true))) Walk(entry.Path, excluded, scripts);
        } else if (entry.Type == FolderEntry::Kind::File && IsScriptName(entry.Name) &&
                   !(excluded && excluded(entry.Path, false))) {
            scripts.push_back(entry.Path);
        }
    }
}

}  // namespace

bool IsDirectory(const std::string& path) { return CurrentSystem().IsFolder(path); }

std::vector<std::string> LuaScriptsBelow(const std::string& folder, const Exclusion& excluded) {
    std::vector<std::string> scripts;
    Walk(folder, excluded, scripts);
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

}  // namespace cli
