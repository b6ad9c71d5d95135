// ProjectFiles: the nearest project file of a folder, found upward and read, remembered for the next script.
#pragma once

#include <filesystem>
#include <map>
#include <utility>
#include <optional>
#include <variant>

#include "project/FileAccess.h"
#include "project/ProjectFile.h"

namespace project {

// The nearest project file of folder (absolute): in it or the first folder
// above that has one, up to the root. One folder holding both names is a
// fault: which one is meant cannot be told, and an edit to the other would
// silently do nothing. Throws ProjectFileError.
std::optional<std::filesystem::path> FindProjectFile(const std::filesystem::path& folder,
                                                     FileAccess& access = DefaultFileAccess());

class ProjectFiles {
public:
    // Once: each folder is searched once and each file read once, for a
    // run over many scripts. Watched: every question searches again, and a
    // file whose size or time of change differs from the last reading is
    // read again, for a server that runs while the user edits the files.
    enum class Freshness { Once, Watched };
    // Messages name a file relative to base (the current folder of a
    // command line, where the user's own paths are relative too), or whole
    // where base is empty. The files are reached through access.
    ProjectFiles(Freshness freshness, std::filesystem::path base, FileAccess& access = DefaultFileAccess())
        : freshness_(freshness), base_(std::move(base)), access_(access) {}

    // The file that rules the scripts in folder (absolute), or nothing;
    // Once: valid as long as this object, Watched: until the next call.
    // Throws ProjectFileError, each time it is asked.
    const ProjectFile* Nearest(const std::filesystem::path& folder);

private:
    struct Reading {
        FileStamp Read;
        std::variant<ProjectFile, ProjectFileError> Result;
    };

    // A folder's nearest file, or the fault of the search.
    using Search = std::variant<std::optional<std::filesystem::path>, ProjectFileError>;

    const Search& Found(const std::filesystem::path& folder);
    const ProjectFile* Read(const std::filesystem::path& file);
    std::filesystem::path Named(const std::filesystem::path& file) const;

    Freshness freshness_;
    std::filesystem::path base_;
    FileAccess& access_;
    std::map<std::filesystem::path, Search> found_;
    std::map<std::filesystem::path, Reading> read_;
};

}  // namespace project
