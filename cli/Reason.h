// Reason: what a message about a file that failed says, the file's name and the system's reason.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace cli {

// "name: reason", from the error number a failed call left.
inline std::string Reason(const std::string& name, int error) { return name + ": " + std::strerror(error); }

// The same from errno as the failed call left it, so it must come before any
// other call that may set errno.
inline std::string Reason(const std::string& name) { return Reason(name, errno); }

}  // namespace cli
