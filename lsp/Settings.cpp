#include "lsp/Settings.h"

#include <nlohmann/json.hpp>

#include "codepage/EncodingName.h"

namespace lsp {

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
        if (escape->is_boolean()) {
            layer.EscapeOnSave = escape->get<bool>();
        } else {
            problems.push_back("setting escapeOnSave: " + escape->dump() + " is not true or false; it is left as it was");
        }
    }
    return layer;
}

Settings Layered(Settings below, const SettingsLayer& layer) {
    if (layer.Strings) below.Strings = *layer.Strings;
    if (layer.EscapeOnSave) below.EscapeOnSave = *layer.EscapeOnSave;
    return below;
}

}  // namespace lsp
