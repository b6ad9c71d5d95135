// Settings: what a client may configure, each key with a default that is right when nothing is configured,
// and the layers the keys arrive in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "codepage/Encoding.h"
#include "luasource/LuaVersion.h"

namespace lsp {

struct Settings {
    codepage::Encoding Strings = codepage::Encoding::Cp1251;  // what the host's strings hold, as --strings
    bool EscapeOnSave = false;
    luasource::LuaVersion LuaVersion = luasource::LuaVersion::Lua54;  // the Lua that runs the scripts, as --lua-version
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The keys one place gives (the initialization options, the client's
// configuration), each only where that place holds a usable value: a key left
// out, given as null or given a wrong value keeps what the layer below says.
struct SettingsLayer {
    std::optional<codepage::Encoding> Strings;
    std::optional<bool> EscapeOnSave;
    std::optional<luasource::LuaVersion> LuaVersion;
};

// The layer an object gives; a line of problems says which values were of
// the wrong kind, for the log. Anything but an object is an empty layer.
SettingsLayer ReadSettingsLayer(const nlohmann::json& object, std::vector<std::string>& problems);

// The settings below with the keys the layer holds put over them.
Settings Layered(Settings below, const SettingsLayer& layer);

}  // namespace lsp
