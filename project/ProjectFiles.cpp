#include "project/ProjectFiles.h"

#include <string>
#include <system_error>

namespace project {

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::optional<fs::path> FindProjectFile(const fs::path& folder) {
    for (fs::path at = folder;; at = at.parent_path()) {
        std::optional<fs::path> found;
        for (std::string_view name : ProjectFileNames) {
            const fs::path candidate = at / name;
            if (!IsFile(candidate)) continue;
            if (found)
                throw ProjectFileError(candidate, 0, "",
                                       "this folder also holds " + found->filename().string() + "; keep one of the two");
            found = candidate;
        }
        if (found) return found;
        if (!at.has_relative_path()) return std::nullopt;  // the root
    }
}

const ProjectFile* ProjectFiles::Nearest(const fs::path& folder) {
    auto known = found_.find(folder);
    if (known == found_.end() || freshness_ == Freshness::Watched) {
        std::variant<std::optional<fs::path>, ProjectFileError> found{std::optional<fs::path>()};
        try {
            found = FindProjectFile(folder);
        } catch (const ProjectFileError& e) {
            found = ProjectFileError(Named(e.File()), e.Line(), e.Key(), e.Reason());
        }
        known = found_.insert_or_assign(folder, std::move(found)).first;
    }
    if (const auto* error = std::get_if<ProjectFileError>(&known->second)) throw *error;
    const auto& file = std::get<std::optional<fs::path>>(known->second);
    return file ? Read(*file) : nullptr;
}

fs::path ProjectFiles::Named(const fs::path& file) const {
    return base_.empty() ? file : file.lexically_proximate(base_);
}

const ProjectFile* ProjectFiles::Read(const fs::path& file) {
    std::error_code error;
    Stamp stamp{fs::last_write_time(file, error), fs::file_size(file, error)};
    auto known = read_.find(file);
    const bool fresh = known != read_.end() && (freshness_ == Freshness::Once || known->second.Read == stamp);
    if (!fresh) {
        Reading reading{stamp, ProjectFileError(file, 0, "", "")};
        try {
            reading.Result = ReadProjectFile(file, Named(file));
        } catch (const ProjectFileError& e) {
            reading.Result = e;
        }
        known = read_.insert_or_assign(file, std::move(reading)).first;
    }
    if (const auto* fault = std::get_if<ProjectFileError>(&known->second.Result)) throw *fault;
    return &std::get<ProjectFile>(known->second.Result);
}

}  // namespace project
