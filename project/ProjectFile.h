// ProjectFile: vornelik.toml or .vornelik.toml, read and checked: its settings for scripts, and what a walk leaves out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "project/ExcludePattern.h"
#include "project/FileAccess.h"
#include "project/ScriptSettings.h"

namespace project {

// The two names, in the order a folder is looked at.
inline constexpr std::string_view ProjectFileNames[] = {"vornelik.toml", ".vornelik.toml"};

// A project file that cannot be used; what() is "FILE:LINE: KEY: reason",
// each of the three left out where there is none.
class ProjectFileError : public std::runtime_error {
public:
    ProjectFileError(const std::filesystem::path& file, std::size_t line, const std::string& key, const std::string& reason);

    const std::filesystem::path& File() const { return file_; }
    std::size_t Line() const { return line_; }  // from 1; 0 where the fault has no line
    const std::string& Key() const { return key_; }
    const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path file_;
    std::size_t line_;
    std::string key_;
    std::string reason_;
};

struct ProjectFile {
    std::filesystem::path Path;    // as it was named or found: what messages say
    std::filesystem::path Folder;  // absolute; exclude's patterns are relative to it
    ScriptSettings Settings;
    std::vector<ExcludePattern> Exclude;

    // Whether a walk leaves the file or folder out (an absolute path; one
    // outside Folder is never left out).
    bool Excludes(const std::filesystem::path& path, bool isFolder) const;
    // The same for a path already relative to Folder, names split by '/'.
    bool ExcludesRelative(std::string_view path, bool isFolder) const;
};

// The text of the file at path. An unknown key, a value of the wrong type,
// an unknown name or a bad pattern is refused, as TOML's own faults are,
// rather than left out: a setting that silently does nothing is worse.
// Messages and Path name the file as shownAs, where given. Throws ProjectFileError.
ProjectFile ParseProjectFile(std::string_view text, const std::filesystem::path& path,
                             const std::filesystem::path& shownAs = {});

// The file read, through access or the default one, and parsed. Throws ProjectFileError.
ProjectFile ReadProjectFile(const std::filesystem::path& path, const std::filesystem::path& shownAs = {});
ProjectFile ReadProjectFile(const std::filesystem::path& path, const std::filesystem::path& shownAs, FileAccess& access);

}  // namespace project
