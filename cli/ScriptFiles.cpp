/*
 * Tells folders from files and gathers the .lua files of a folder tree, asking the caller's
 * predicate about a folder before it is entered and about a file only once its type and extension
 * fit.
 */
#include "cli/ScriptFiles.h"

#include <algorithm>
#include <filesystem>

namespace cli {

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::vector<std::string> LuaScriptsBelow(const std::string& folder, const Exclusion& excluded) {
    namespace fs = std::filesystem;
    std::vector<std::string> scripts;
    for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry) {
        // Tested first because is_directory and is_regular_file follow links.
        if (entry->is_symlink()) continue;
        if (entry->is_directory()) {
            if (excluded && excluded(entry->path(), true)) entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file() && entry->path().extension() == ".lua" && !(excluded && excluded(entry->path(), false)))
            scripts.push_back(entry->path().string());
    }
    // Directory iteration order is unspecified.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

}  // namespace cli
