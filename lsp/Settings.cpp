/*
 * Reads settings from JSON into a layer of optional keys and lays such layers over a full set of
 * settings. A bad value adds a line to the problems and leaves its key empty, so one mistake never
 * costs the other keys.
 */
#include "lsp/Settings.h"

#include <nlohmann/json.hpp>

#include "codepage/EncodingName.h"

namespace lsp {

namespace {

// The names of --lua-version, in any case of letters.
void ReadLuaVersion(const nlohmann::json& object, SettingsLayer& layer, std::vector<std::string>& problems) {
    // Only a string can name a version: the number 5.1 is reported as a problem, although it looks
    // like one of the names.
    const auto version = object.find("luaVersion");
    if (version == object.end() || version->is_null()) return;
    const auto named = version->is_string() ? luasource::LuaVersionNamed(version->get<std::string>()) : std::nullopt;
    if (named)
        layer.LuaVersion = *named;
    else
        problems.push_back("setting luaVersion: " + version->dump() +
                           " is not \"5.1\", \"5.2\", \"5.3\", \"5.4\" or \"luajit\"; it is left as it was");
}

}  // namespace

SettingsLayer ReadSettingsLayer(const nlohmann::json& object, std::vector<std::string>& problems) {
    SettingsLayer layer;
    if (!object.is_object()) return layer;
    if (const auto strings = object.find("strings"); strings != object.end() && !strings->is_null()) {
        const auto encoding = strings->is_string() ? codepage::EncodingNamed(strings->get<std::string>()) : std::nullopt;
        if (encoding) {
            layer.Strings = *encoding;
        } else {
            problems.push_back("setting strings: " + strings->dump() + " is not \"cp1251\" or \"utf-8\"; it is left as it was");
        }
    }
    if (const auto escape = object.find("escapeOnSave"); escape != object.end() && !escape->is_null()) {
        // No conversion is tried, so 1 or "true" is reported and not taken as true.
        if (escape->is_boolean()) {
            layer.EscapeOnSave = escape->get<bool>();
        } else {
            problems.push_back("setting escapeOnSave: " + escape->dump() + " is not true or false; it is left as it was");
        }
    }
    ReadLuaVersion(object, layer, problems);
    return layer;
}

Settings Layered(Settings below, const SettingsLayer& layer) {
    // The tests ask whether a key is present, not what it holds, so an EscapeOnSave of false in
    // the layer still overrides true below. Nested calls put the outermost layer on top.
    if (layer.Strings) below.Strings = *layer.Strings;
    if (layer.EscapeOnSave) below.EscapeOnSave = *layer.EscapeOnSave;
    if (layer.LuaVersion) below.LuaVersion = *layer.LuaVersion;
    return below;
}

}  // namespace lsp
