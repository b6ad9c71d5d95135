// HostSystem: the program's system interface inside the module, each call answered at once by the JavaScript host.
#pragma once

#include "cli/System.h"

namespace wasm {

// The host is the object given to the module as its `host` (lib/NodeSystem.js
// on Node): synchronous calls that read straight into the module's memory
// and write straight from it. Paths are the module's, which the host maps to
// its own.
cli::System& HostSystem();

// The module's own files (the current folder, which std::filesystem makes
// paths absolute against) made to match the host's.
void FollowHostCurrentFolder();

}  // namespace wasm
