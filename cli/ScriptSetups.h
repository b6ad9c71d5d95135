// ScriptSetups: each script's settings in the Lua mode: the command line's over those of its project file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "cli/Arguments.h"
#include "codepage/Encoding.h"
#include "luasource/ScriptOptions.h"
#include "project/ProjectFile.h"
#include "project/ProjectFiles.h"

namespace cli {

struct ScriptSetup {
    std::optional<codepage::Encoding> From;  // nothing: the script is judged
    luasource::ScriptOptions Script;
    const project::ProjectFile* File = nullptr;  // the project file that gave settings, if any
};

// Each script has the file nearest to its own folder, so scripts in
// different folders can have different settings; standard input, which has
// no folder, has the current folder's. With --config every script has the
// one file named, with --no-config none; a plain text to repair has none.
class ScriptSetups {
public:
    // Reads the file --config names. Throws project::ProjectFileError.
    explicit ScriptSetups(const Arguments& arguments);

    // The settings for a script, a path as given or "-" for standard input.
    // Throws project::ProjectFileError.
    ScriptSetup For(const std::string& script);

    // Whether a walk through a folder given on the command line leaves out
    // what it met there: a file or folder that its folder's project file
    // excludes. Throws project::ProjectFileError.
    bool Excluded(const std::filesystem::path& path, bool isFolder);

private:
    using Spelling = std::filesystem::path::string_type;

    // A folder's project file, and the folder's path from the file's folder
    // ("" for the same; nothing for a folder outside it, which --config's
    // file may rule), so that a path met in the folder is matched without
    // building a path of its own: a walk meets every file.
    struct FolderRule {
        const project::ProjectFile* File = nullptr;
        std::optional<std::string> FromFile;
    };

    // By the folder as the user or the walk spelled it ("" for the current one).
    const FolderRule& RuleFor(const Spelling& folder);
    const project::ProjectFile* FileFor(const std::filesystem::path& folder);

    const Arguments& arguments_;
    std::filesystem::path current_;
    std::optional<project::ProjectFile> named_;
    project::ProjectFiles files_;
    std::unordered_map<Spelling, FolderRule> folders_;
};

}  // namespace cli
