// ExcludePattern: one gitignore-style pattern of a project file's exclude list, matched against paths below its folder.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace project {

// A pattern that cannot be read; the message says why.
struct BadPattern : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// `*` is any run of characters within a name and `?` one character; `**` as a
// whole name is any number of folders (at the end: anything below, but not
// the folder itself). A leading `/` anchors the pattern to the project
// file's folder, as does a `/` inside it; a pattern without one matches a
// name at any depth. A trailing `/` matches only folders. What gitignore
// gives a meaning we do not read (`!`, `[...]`, `\`) is refused rather than
// taken as plain letters, so that no pattern silently means something else.
class ExcludePattern {
public:
    explicit ExcludePattern(std::string_view pattern);  // throws BadPattern

    // path: relative to the project file's folder, names split by '/'. A
    // file or folder inside a matched folder is matched too.
    bool Matches(std::string_view path, bool isFolder) const;

private:
    bool MatchesItself(const std::vector<std::string_view>& names, bool isFolder) const;

    std::vector<std::string> names_;
    bool anchored_ = false;
    bool foldersOnly_ = false;
};

}  // namespace project
