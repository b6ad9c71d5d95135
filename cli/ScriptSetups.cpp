#include "cli/ScriptSetups.h"

namespace cli {

namespace fs = std::filesystem;

ScriptSetups::ScriptSetups(const Arguments& arguments)
    : arguments_(arguments),
      current_(fs::current_path()),
      files_(project::ProjectFiles::Freshness::Once, current_) {
    if (arguments.ConfigPath) named_ = project::ReadProjectFile(*arguments.ConfigPath);
}

ScriptSetup ScriptSetups::For(const std::string& script) {
    const fs::path folder = script == "-" ? current_ : (current_ / script).lexically_normal().parent_path();
    ScriptSetup setup{.From = arguments_.From, .Script = arguments_.Script, .File = FileFor(folder)};
    if (setup.File == nullptr) return setup;
    const project::ScriptSettings settings = project::Layered(setup.File->Settings, arguments_.Given);
    if (settings.From) setup.From = *settings.From;
    if (settings.Strings) setup.Script.Encodings.Strings = *settings.Strings;
    if (settings.Version) setup.Script.Version = *settings.Version;
    return setup;
}

bool ScriptSetups::Excluded(const fs::path& path, bool isFolder) {
    const fs::path absolute = (current_ / path).lexically_normal();
    const project::ProjectFile* file = FileFor(absolute.parent_path());
    return file != nullptr && file->Excludes(absolute, isFolder);
}

const project::ProjectFile* ScriptSetups::FileFor(const fs::path& folder) {
    if (arguments_.NoConfig) return nullptr;
    if (named_) return &*named_;
    return files_.Nearest(folder);
}

}  // namespace cli
