// Settings: what a client may configure, each key with a default that is right when nothing is configured.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "codepage/Encoding.h"

namespace lsp {

struct Settings {
    codepage::Encoding Strings = codepage::Encoding::Cp1251;  // what the host's strings hold, as --strings
    bool EscapeOnSave = false;
};

// The settings an object gives, every key it leaves out at its default. A
// value of the wrong kind also takes the default, and a line of problems says
// why, for the log; anything but an object is all defaults.
Settings ReadSettings(const nlohmann::json& object, std::vector<std::string>& problems);

}  // namespace lsp
