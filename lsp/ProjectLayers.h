// ProjectLayers: each open document's project file as a layer of settings over the client's, its faults told once.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lsp/Settings.h"
#include "project/ProjectFiles.h"

namespace lsp {

// A project file wins over the editor's settings, as formatters' project
// files do: it is what the repository says, for every contributor alike.
class ProjectLayers {
public:
    // Tell: a fault for the user, shown once.
    using Tell = std::function<void(const std::string& message)>;
    explicit ProjectLayers(Tell tell) : tell_(std::move(tell)) {}

    // The layer of the nearest project file of the document's folder; empty
    // for a document that is no local file, under no project file, or under
    // a bad one (whose fault is told the first time it is met, and again
    // only once it has been mended and broken anew). Searched and, where it
    // changed, read again at every call, so edits to it are seen.
    SettingsLayer For(std::string_view uri);

private:
    Tell tell_;
    project::ProjectFiles files_{project::ProjectFiles::Freshness::Watched, {}};
    std::map<std::filesystem::path, std::string> told_;  // each bad file's fault as last told
};

}  // namespace lsp
