// RepairRun: --repair, each input read whole and written back in one encoding, or its repairs listed.
#pragma once

#include "cli/Arguments.h"

namespace cli {

// Each input (with --lua, a folder means its scripts) repaired on its own:
// to standard output or -o, in place, or (--check) its repairs listed as
// FILE:LINE:COLUMN: warning: message [code] on standard output. Returns the
// exit status: 1 when any input failed or, with --check, any needs a repair
// or holds text that no repair can bring back.
int RunRepair(const Arguments& arguments);

}  // namespace cli
