#include "project/ExcludePattern.h"

#include <algorithm>
#include <cstddef>

namespace project {

namespace {

std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!name.empty()) names.push_back(name);
        if (slash == std::string_view::npos) return names;
        start = slash + 1;
    }
}

// One character of UTF-8: a lead byte and its continuation bytes, so that `?`
// matches a Cyrillic letter of a name as a single character.
std::size_t CharacterEnd(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// A name against one name of the pattern, `*` and `?` within it.
bool NameMatches(std::string_view glob, std::string_view name) {
    std::size_t g = 0, n = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == '*') {
            starAt = g++;
            resumeAt = n;
        } else if (g < glob.size() && glob[g] == '?') {
            ++g;
            n = CharacterEnd(name, n);
        } else if (g < glob.size() && glob[g] == name[n]) {
            ++g;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // The last star takes one more character and the rest is tried again.
            g = starAt + 1;
            n = resumeAt = CharacterEnd(name, resumeAt);
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    return g == glob.size();
}

// Names of the pattern from p against names of the path from n, `**` as any number of names.
bool NamesMatch(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string_view>& names,
                std::size_t n) {
    if (p == pattern.size()) return n == names.size();
    if (pattern[p] == "**") {
        // At the end it means what is below a folder, not the folder itself.
        if (p + 1 == pattern.size()) return n < names.size();
        for (std::size_t skip = n; skip <= names.size(); ++skip)
            if (NamesMatch(pattern, p + 1, names, skip)) return true;
        return false;
    }
    return n < names.size() && NameMatches(pattern[p], names[n]) && NamesMatch(pattern, p + 1, names, n + 1);
}

void Refuse(std::string_view pattern, const char* why) {
    throw BadPattern("pattern '" + std::string(pattern) + "' " + why);
}

}  // namespace

ExcludePattern::ExcludePattern(std::string_view pattern) {
    if (pattern.empty()) throw BadPattern("an empty pattern matches nothing");
    if (pattern.front() == '!') Refuse(pattern, "starts with '!': exceptions to an exclusion are not read");
    if (pattern.find_first_of("[]\\") != std::string_view::npos)
        Refuse(pattern, "holds '[', ']' or '\\', which are not read; only *, ? and ** are");
    std::string_view rest = pattern;
    if (rest.back() == '/') {
        foldersOnly_ = true;
        rest.remove_suffix(1);
    }
    if (!rest.empty() && rest.front() == '/') {
        anchored_ = true;
        rest.remove_prefix(1);
    }
    if (rest.find('/') != std::string_view::npos) anchored_ = true;
    if (rest.empty()) Refuse(pattern, "names no file or folder");
    for (std::string_view name : Split(rest)) {
        if (name == "." || name == "..") Refuse(pattern, "holds '.' or '..'; it is relative to the project file's folder");
        names_.emplace_back(name);
    }
    if (names_.size() != static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '/')) + 1)
        Refuse(pattern, "holds an empty name ('//')");
}

bool ExcludePattern::Matches(std::string_view path, bool isFolder) const {
    std::vector<std::string_view> names = Split(path);
    // The folders on the way first: what is inside an excluded folder is excluded.
    std::vector<std::string_view> prefix;
    for (std::size_t i = 0; i < names.size(); ++i) {
        prefix.push_back(names[i]);
        const bool last = i + 1 == names.size();
        if (MatchesItself(prefix, last ? isFolder : true)) return true;
    }
    return false;
}

bool ExcludePattern::MatchesItself(const std::vector<std::string_view>& names, bool isFolder) const {
    if (names.empty() || (foldersOnly_ && !isFolder)) return false;
    if (!anchored_) return NameMatches(names_.front(), names.back());
    return NamesMatch(names_, 0, names, 0);
}

}  // namespace project
