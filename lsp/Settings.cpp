#include "lsp/Settings.h"

#include <nlohmann/json.hpp>

namespace lsp {

namespace {

std::string LowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

Settings ReadSettings(const nlohmann::json& object, std::vector<std::string>& problems) {
    Settings settings;
    if (!object.is_object()) return settings;
    if (const auto strings = object.find("strings"); strings != object.end() && !strings->is_null()) {
        const std::string name = strings->is_string() ? LowerCase(strings->get<std::string>()) : std::string();
        if (name == "utf-8" || name == "utf8") {
            settings.Strings = codepage::Encoding::Utf8;
        } else if (name != "cp1251" && name != "windows-1251") {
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
