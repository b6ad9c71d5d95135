#include "lsp/Settings.h"

#include <nlohmann/json.hpp>

#include "codepage/EncodingName.h"

namespace lsp {

Settings ReadSettings(const nlohmann::json& object, std::vector<std::string>& problems) {
    Settings settings;
    if (!object.is_object()) return settings;
    if (const auto strings = object.find("strings"); strings != object.end() && !strings->is_null()) {
        const auto encoding = strings->is_string() ? codepage::EncodingNamed(strings->get<std::string>()) : std::nullopt;
        if (encoding) {
            settings.Strings = *encoding;
        } else {
            problems.push_back("setting strings: " + strings->dump() + " is not \"cp1251\" or \"utf-8\"; cp1251 is used");
        }
    }
    if (const auto escape = object.find("escapeOnSave"); escape != object.end() && !escape->is_null()) {
        if (escape->is_boolean()) {
            settings.EscapeOnSave = escape->get<bool>();
        } else {
            problems.push_back("setting escapeOnSave: " + escape->dump() + " is not true or false; false is used");
        }
    }
    return settings;
}

}  // namespace lsp
