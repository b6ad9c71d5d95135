/*
 * Settings for a script start as the command line's and are layered with those of the project file
 * that rules its folder. Both the settings and the exclusions go through RuleFor, which works out
 * a folder's rule once and keeps it under the folder's spelling. The setups handed out point at
 * project files held here, so this object must outlive them.
 */
#include "cli/ScriptSetups.h"

#include <utility>

#include "cli/System.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

using Spelling = fs::path::string_type;

// The folder part and the name of a path as spelled ("" for no folder part).
std::pair<Spelling, Spelling> FolderAndName(const Spelling& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of(L"/\\");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    if (slash == Spelling::npos) return {Spelling(), path};
    // A root keeps its separator: "/x.lua" is in "/", "C:\\x.lua" in "C:\\", not "C:".
    const bool root = slash == 0 || path[slash - 1] == ':';
    return {path.substr(0, root ? slash + 1 : slash), path.substr(slash + 1)};
}

}  // namespace

ScriptSetups::ScriptSetups(const Arguments& arguments)
    : arguments_(arguments),
      current_(fs::current_path()),
      files_(project::ProjectFiles::Freshness::Once, current_, CurrentSystem().ProjectFiles()) {
    if (arguments.ConfigPath) named_ = project::ReadProjectFile(*arguments.ConfigPath, {}, CurrentSystem().ProjectFiles());
}

ScriptSetup ScriptSetups::For(const std::string& script) {
    const Spelling folder = script == "-" ? Spelling() : FolderAndName(fs::path(script).native()).first;
    ScriptSetup setup{.From = arguments_.From, .Script = arguments_.Script, .File = RuleFor(folder).File};
    if (setup.File == nullptr) return setup;
    // A setting absent from the layered result leaves the command line's value, already in setup,
    // as it is.
    const project::ScriptSettings settings = project::Layered(setup.File->Settings, arguments_.Given);
    if (settings.From) setup.From = *settings.From;
    if (settings.Strings) setup.Script.Encodings.Strings = *settings.Strings;
    if (settings.Version) setup.Script.Version = *settings.Version;
    return setup;
}

bool ScriptSetups::Excluded(const fs::path& path, bool isFolder) {
    const auto [folder, name] = FolderAndName(path.native());
    const FolderRule& rule = RuleFor(folder);
    if (rule.File == nullptr || rule.File->Exclude.empty() || !rule.FromFile) return false;
    const std::string named = fs::path(name).generic_string();
    // With the project file in "/p", "a.lua" met in "/p/src" is matched as "src/a.lua", and one
    // met in "/p" itself as "a.lua".
    return rule.File->ExcludesRelative(rule.FromFile->empty() ? named : *rule.FromFile + "/" + named, isFolder);
}

const ScriptSetups::FolderRule& ScriptSetups::RuleFor(const Spelling& folder) {
    if (const auto known = folders_.find(folder); known != folders_.end()) return known->second;
    // An absolute folder replaces current_ in the join, while an empty one leaves current_ with a
    // trailing separator, which the next line takes off.
    fs::path absolute = (current_ / folder).lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();  // "a/b/"
    FolderRule rule;
    rule.File = FileFor(absolute);
    if (rule.File != nullptr) {
        const fs::path relative = absolute.lexically_relative(rule.File->Folder);
        // The relative path is empty when the roots differ and starts with ".." when the folder
        // lies outside; FromFile then stays unset, and Excluded leaves nothing out.
        if (!relative.empty() && *relative.begin() != "..")
            rule.FromFile = relative == "." ? std::string() : relative.generic_string();
    }
    // References to the map's elements survive later insertions, so the one returned stays good as
    // more folders are added.
    return folders_.emplace(folder, std::move(rule)).first->second;
}

const project::ProjectFile* ScriptSetups::FileFor(const fs::path& folder) {
    // A plain text to repair takes no project file, as the text mode takes none.
    if (arguments_.NoConfig || !arguments_.Lua) return nullptr;
    if (named_) return &*named_;
    return files_.Nearest(folder);
}

}  // namespace cli
