/*
 * Answers which project file rules a folder, by looking in it and then in the folders above it,
 * and reads that file. Nearest takes the path from Found and the contents from Read. Both keep a
 * fault in their maps as a value beside the good results, so that in Once mode it can be thrown
 * again without repeating the work.
 */
#include "project/ProjectFiles.h"

#include <string>

namespace project {

namespace {

namespace fs = std::filesystem;

// The project file in the folder itself, not above it.
std::optional<fs::path> FileIn(const fs::path& folder, FileAccess& access) {
    std::optional<fs::path> found;
    for (std::string_view name : ProjectFileNames) {
        const fs::path candidate = folder / name;
        if (!access.IsFile(candidate)) continue;
        if (found)
            throw ProjectFileError(candidate, 0, "", "this folder also holds " + found->filename().string() + "; keep one of the two");
        found = candidate;
    }
    return found;
}

// True for "/" and also for an empty path. The parent of "/" is "/" itself, so without this test
// the climb would never end.
bool IsRoot(const fs::path& folder) { return !folder.has_relative_path(); }

}  // namespace

std::optional<fs::path> FindProjectFile(const fs::path& folder, FileAccess& access) {
    for (fs::path at = folder;; at = at.parent_path()) {
        if (auto found = FileIn(at, access)) return found;
        if (IsRoot(at)) return std::nullopt;
    }
}

const ProjectFile* ProjectFiles::Nearest(const fs::path& folder) {
    const auto& found = Found(folder);
    if (const auto* error = std::get_if<ProjectFileError>(&found)) throw *error;
    const auto& file = std::get<std::optional<fs::path>>(found);
    return file ? Read(*file) : nullptr;
}

// Once, a folder's answer is its own file or else its parent's answer, so
// that the folders of a walk, which share their parents, look at each folder
// once.
const ProjectFiles::Search& ProjectFiles::Found(const fs::path& folder) {
    auto known = found_.find(folder);
    if (known != found_.end() && freshness_ == Freshness::Once) return known->second;
    Search found{std::optional<fs::path>()};
    try {
        if (freshness_ == Freshness::Watched) {
            found = FindProjectFile(folder, access_);
        } else if (auto file = FileIn(folder, access_)) {
            found = std::move(file);
        } else if (!IsRoot(folder)) {
            // Goes up one folder and stores an answer for each one passed. A parent's fault comes
            // back as a value with its file already named, so it is copied here and not caught and
            // named again below.
            found = Found(folder.parent_path());
        }
    } catch (const ProjectFileError& e) {
        found = ProjectFileError(Named(e.File()), e.Line(), e.Key(), e.Reason());
    }
    return found_.insert_or_assign(folder, std::move(found)).first->second;
}

fs::path ProjectFiles::Named(const fs::path& file) const {
    return base_.empty() ? file : file.lexically_proximate(base_);
}

const ProjectFile* ProjectFiles::Read(const fs::path& file) {
    // Taken before the file is read: a change made during the reading then leaves an older stamp,
    // and a Watched question reads again.
    const FileStamp stamp = access_.Stamp(file);
    auto known = read_.find(file);
    const bool fresh = known != read_.end() && (freshness_ == Freshness::Once || known->second.Read == stamp);
    if (!fresh) {
        // The fault is only a filler for the variant; the result or the real fault replaces it.
        Reading reading{stamp, ProjectFileError(file, 0, "", "")};
        try {
            reading.Result = ReadProjectFile(file, Named(file), access_);
        } catch (const ProjectFileError& e) {
            reading.Result = e;
        }
        known = read_.insert_or_assign(file, std::move(reading)).first;
    }
    if (const auto* fault = std::get_if<ProjectFileError>(&known->second.Result)) throw *fault;
    return &std::get<ProjectFile>(known->second.Result);
}

}  // namespace project
