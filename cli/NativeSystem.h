// NativeSystem: the system interface over the operating system the program was built for (POSIX or Win32).
#pragma once

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "cli/Output.h"
#include "cli/System.h"

namespace cli {

// Standard input and output made binary where the C library would translate line ends.
System& NativeSystem();

// Behind System::OpenReplacingFile, one a platform.
std::unique_ptr<Output> OpenNativeReplacingFile(const std::string& path);

// "name: reason" from errno as the failed call left it, so it must come
// before any other call that may set errno.
inline std::string NativeReason(const std::string& name) { return name + ": " + std::strerror(errno); }

}  // namespace cli
