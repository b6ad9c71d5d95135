// Reason: what a message about a file that failed says, the file's name and the system's reason.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace cli {

// "name: reason", from errno as the failed call left it, so it must come
// before any other call that may set errno.
inline std::string Reason(const std::string& name) { return name + ": " + std::strerror(errno); }

}  // namespace cli
