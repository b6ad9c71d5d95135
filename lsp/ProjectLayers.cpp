/*
 * Looks up the project file nearest to a document and remembers which faults the user has been
 * told.
 */
#include "lsp/ProjectLayers.h"

#include "lsp/FileUri.h"

namespace lsp {

SettingsLayer ProjectLayers::For(std::string_view uri) {
    const std::optional<std::filesystem::path> path = PathOfFileUri(uri);
    if (!path) return {};
    try {
        const project::ProjectFile* file = files_.Nearest(path->lexically_normal().parent_path());
        if (file == nullptr) return {};
        // The file reads well now, so the same fault is told again should it return.
        told_.erase(file->Path);
        SettingsLayer layer;
        layer.Strings = file->Settings.Strings;
        layer.LuaVersion = file->Settings.Version;
        return layer;
    } catch (const project::ProjectFileError& e) {
        const std::string fault = e.what();
        // An entry already there is left alone, so added is false and only a different fault text
        // is told.
        const auto [at, added] = told_.try_emplace(e.File(), fault);
        if (added || at->second != fault) {
            at->second = fault;
            tell_(fault + "; the editor's settings are used instead");
        }
        return {};
    }
}

}  // namespace lsp
