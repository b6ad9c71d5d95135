// FindingLine: how a check tells one finding of a script: "FILE:LINE:COL: message".
#pragma once

#include <string>

#include "luasource/Finding.h"

namespace cli {

// The line for one finding, without its line break. The message is UTF-8
// whatever the script's encoding, and so is the line when the file's name is.
std::string FindingLine(const std::string& file, const luasource::Finding& finding);

}  // namespace cli
