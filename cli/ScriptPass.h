// ScriptPass: one script (or, for the repair, one text) read into a luasource::ScriptRun, what it makes passed on.
#pragma once

#include <functional>

#include "cli/Arguments.h"
#include "cli/FindingReport.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "cli/ScriptSetups.h"

namespace cli {

// Where a script's findings go: a check's report, or warnings.
using FindingTeller = std::function<void(const ScriptFinding& finding)>;

// Runs the mode the arguments ask for over the input with the script's
// settings: reads it in pieces, in the encoding chosen for it (the repair
// judges its runs itself), writes what the run makes to output and tells
// each finding as it comes. A repair that must see the whole text first
// reads a file twice and holds standard input. Returns false after
// complaining of a failure: the input could not be read, or a rewrite
// stopped at a fault.
bool PassScript(Input& input, const ScriptSetup& setup, const Arguments& arguments, Output& output,
                const FindingTeller& tell);

}  // namespace cli
