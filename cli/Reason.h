// Reason: what a message about a file that failed says, the file's name and the system's reason.
#pragma once

#include <string>

#include "cli/System.h"

namespace cli {

// "name: reason", from the error number a failed call gave.
inline std::string Reason(const std::string& name, int error) { return name + ": " + CurrentSystem().Describe(error); }

}  // namespace cli
