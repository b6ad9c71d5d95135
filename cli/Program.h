// Program: vornelik-encode whole, its arguments to its exit status, over the system a host gives it.
#pragma once

#include <string>
#include <vector>

#include "cli/System.h"

namespace cli {

// Runs the program with its arguments (the program's name not among them)
// and returns the exit status. Everything it reads or writes goes through
// system; the program's own rules (the options, the walk, the project
// files, the messages, the statuses) are all here, whoever hosts it.
int RunProgram(System& system, const std::vector<std::string>& args);

}  // namespace cli
