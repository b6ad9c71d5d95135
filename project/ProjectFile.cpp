/*
 * Turns the TOML text of a project file into settings and exclusion patterns, and tells whether a
 * path falls under those patterns. Text passes through a shape check, then toml11, and then a
 * reader that applies the top-level keys one by one in the order they were written. A fault in the
 * text or in a value ends the whole read with a ProjectFileError naming the file and, where known,
 * the line and key, so a half-filled result never reaches the caller.
 */
#include "project/ProjectFile.h"

#include <algorithm>
#include <sstream>
#include <system_error>
#include <utility>

#include <toml.hpp>

#include "codepage/Ascii.h"
#include "codepage/EncodingName.h"
#include "luasource/LuaVersion.h"
#include "project/internal/TomlShape.h"

namespace project {

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

std::string Where(const std::filesystem::path& file, std::size_t line, const std::string& key) {
    std::string where = file.string();
    if (line > 0) where += ":" + std::to_string(line);
    if (!key.empty()) where += ": " + key;
    return where;
}

// A name or value as the message shows it: TOML's strings may hold line
// breaks and other controls, which would break the message's one line.
std::string Shown(std::string_view text) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test below
        // 0x20, so they are compared unsigned and kept as they are. A line feed, 0x0A, becomes
        // \x0A from its halves 0 and 10.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The first line of toml11's message, without its tag and the name of the
// function that found the fault ("[error] toml::parse_key: an invalid key
// appeared." says "an invalid key appeared.").
std::string SyntaxReason(const std::string& what) {
    std::string_view reason = std::string_view(what).substr(0, what.find('\n'));
    if (reason.substr(0, 8) == "[error] ") reason.remove_prefix(8);
    const std::size_t colon = reason.find(": ");
    // Only a prefix without spaces is taken for a function name; "bad value: x" would keep all its
    // words. The "::" inside the name does not end the search, as no space follows it.
    if (colon != std::string_view::npos && reason.substr(0, colon).find(' ') == std::string_view::npos)
        reason.remove_prefix(colon + 2);
    return "not TOML: " + Shown(reason);
}

class Reader {
public:
    explicit Reader(const std::filesystem::path& path) : path_(path) {}

    // Always throws, so the code after a call may rely on the check that led to it. The key is
    // escaped because a quoted TOML key can hold control characters too.
    [[noreturn]] void Refuse(const toml::value& value, const std::string& key, const std::string& reason) const {
        throw ProjectFileError(path_, value.location().line(), Shown(key), reason);
    }

    std::string Text(const toml::value& value, const std::string& key) const {
        if (!value.is_string()) Refuse(value, key, "is " + TypeName(value) + ", not a string");
        return value.as_string().str;
    }

    void Read(const std::string& key, const toml::value& value, ProjectFile& file) const {
        if (key == "strings") {
            const std::string name = Text(value, key);
            file.Settings.Strings = codepage::EncodingNamed(name);
            if (!file.Settings.Strings) Refuse(value, key, "unknown encoding '" + Shown(name) + "' (use utf-8, cp1251 or windows-1251)");
        } else if (key == "from") {
            const std::string name = Text(value, key);
            if (codepage::SameLetters(name, "auto")) {
                // The word auto is stored as an optional without an encoding, and is tested first
                // because it is not looked up as an encoding name.
                file.Settings.From = std::optional<codepage::Encoding>();
            } else if (const auto encoding = codepage::EncodingNamed(name)) {
                file.Settings.From = encoding;
            } else {
                Refuse(value, key, "unknown encoding '" + Shown(name) + "' (use auto, utf-8, cp1251 or windows-1251)");
            }
        } else if (key == "lua-version") {
            const std::string name = Text(value, key);
            file.Settings.Version = luasource::LuaVersionNamed(name);
            if (!file.Settings.Version) Refuse(value, key, "unknown Lua version '" + Shown(name) + "' (use 5.1, 5.2, 5.3, 5.4 or luajit)");
        } else if (key == "exclude") {
            if (!value.is_array()) Refuse(value, key, "is " + TypeName(value) + ", not an array of patterns");
            for (const toml::value& pattern : value.as_array()) {
                // A BadPattern knows nothing of the file, so it is rethrown with the place of this
                // array element. The refusal of an element that is not a string is a
                // ProjectFileError already and passes this catch by.
                try {
                    file.Exclude.emplace_back(Text(pattern, key));
                } catch (const BadPattern& e) {
                    Refuse(pattern, key, Shown(e.what()));
                }
            }
        } else {
            Refuse(value, key, "unknown key (the keys are strings, from, lua-version and exclude)");
        }
    }

private:
    // With its article, for "is a string, not ..." and "is an integer, not ...".
    static std::string TypeName(const toml::value& value) {
        switch (value.type()) {
        case toml::value_t::boolean: return "a boolean";
        case toml::value_t::integer: return "an integer";
        case toml::value_t::floating: return "a float";
        case toml::value_t::string: return "a string";
        case toml::value_t::array: return "an array";
        case toml::value_t::table: return "a table";
        default: return "a date or time";
        }
    }

    std::filesystem::path path_;
};

}  // namespace

ProjectFileError::ProjectFileError(const std::filesystem::path& file, std::size_t line, const std::string& key,
                                   const std::string& reason)
    : std::runtime_error(Where(file, line, key) + ": " + reason), file_(file), line_(line), key_(key), reason_(reason) {}

bool ProjectFile::Excludes(const std::filesystem::path& path, bool isFolder) const {
    // Works on the path's text alone, without touching the disk or following links. Folder is
    // absolute, so a relative path gives an empty result and is not excluded. With Folder /p,
    // /p/src/a.lua gives src/a.lua, while /q/a.lua gives ../q/a.lua and is outside.
    const std::filesystem::path relative = path.lexically_relative(Folder);
    if (relative.empty() || *relative.begin() == "..") return false;
    // The generic form separates names with '/', which is what the patterns split on.
    return ExcludesRelative(relative.generic_string(), isFolder);
}

bool ProjectFile::ExcludesRelative(std::string_view path, bool isFolder) const {
    return std::any_of(Exclude.begin(), Exclude.end(),
                       [&](const ExcludePattern& pattern) { return pattern.Matches(path, isFolder); });
}

ProjectFile ParseProjectFile(std::string_view text, const std::filesystem::path& path,
                             const std::filesystem::path& shownAs) {
    const std::filesystem::path& named = shownAs.empty() ? path : shownAs;
    // toml11 refuses the mark that some Windows editors put first.
    if (text.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark) text.remove_prefix(Utf8ByteOrderMark.size());
    if (const auto fault = internal::TomlShapeFault(text)) throw ProjectFileError(named, fault->Line, "", fault->Reason);
    toml::value root;
    try {
        std::istringstream stream{std::string(text)};
        root = toml::parse(stream, named.string());
    } catch (const toml::exception& e) {
        // This handler must stay ahead of the std::exception one, its base, or the line number
        // would be lost.
        throw ProjectFileError(named, e.location().line(), "", SyntaxReason(e.what()));
    } catch (const std::exception& e) {
        throw ProjectFileError(named, 0, "", std::string("not TOML: ") + Shown(e.what()));
    }
    ProjectFile file;
    file.Path = named;
    // Taken from the real path, not the shown one. Making it absolute gives a bare file name a
    // parent, and normalising comes before parent_path so that /p/sub/../x.toml yields /p.
    file.Folder = std::filesystem::absolute(path).lexically_normal().parent_path();
    // In the order of the text, so that the fault told is the first one.
    std::vector<std::pair<const std::string*, const toml::value*>> keys;
    // These point into root's table, so root must stay alive and unchanged until the last key is
    // read.
    for (const auto& [key, value] : root.as_table()) keys.emplace_back(&key, &value);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        const toml::source_location left = a.second->location(), right = b.second->location();
        return std::pair(left.line(), left.column()) < std::pair(right.line(), right.column());
    });
    const Reader reader(named);
    for (const auto& [key, value] : keys) reader.Read(*key, *value, file);
    return file;
}

ProjectFile ReadProjectFile(const std::filesystem::path& path, const std::filesystem::path& shownAs) {
    return ReadProjectFile(path, shownAs, DefaultFileAccess());
}

ProjectFile ReadProjectFile(const std::filesystem::path& path, const std::filesystem::path& shownAs, FileAccess& access) {
    const std::filesystem::path& named = shownAs.empty() ? path : shownAs;
    // One byte past the limit is enough to refuse it; a huge file is not read whole.
    std::string text, reason;
    if (!access.Read(path, internal::MaxProjectFileSize + 1, text, reason)) throw ProjectFileError(named, 0, "", reason);
    // Both paths go on: path fixes the folder that patterns are relative to, named appears in
    // messages.
    return ParseProjectFile(text, path, named);
}

}  // namespace project
