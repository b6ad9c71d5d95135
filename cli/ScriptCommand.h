// ScriptCommand: the Lua modes and the repair over every input: the walk, each script's settings, where outputs go, the check's report.
#pragma once

#include "cli/Arguments.h"

namespace cli {

// Each script on its own (with --lua a folder stands for the scripts below
// it that its project files do not exclude), so that one that fails leaves
// the others to be done: to standard output or -o, in place, or (--check)
// its findings in the report on standard output and a count of them on
// standard error. Returns the exit status: 1 when any input failed or, with
// --check, anything was found; 2 for a bad project file, before any script
// is touched.
int RunScripts(const Arguments& arguments);

}  // namespace cli
