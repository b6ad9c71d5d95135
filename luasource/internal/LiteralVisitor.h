// LiteralVisitor: a script's literals handed over one at a time as they are read, for a reader that keeps none.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "luasource/Finding.h"
#include "luasource/ScriptLiterals.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// Given each literal, without its Decoded, once it ends, with the findings
// read since the last call (those before the literal, then its own, not
// always in the order of the script); it takes what it wants of them and
// leaves the vector empty.
using LiteralVisitor = std::function<void(const Literal&, std::vector<Finding>&)>;

// Reads the script as ReadLiterals does, without the decoding and without
// keeping the literals: returns the findings after the last literal.
std::vector<Finding> VisitLiterals(std::string_view script, const ScriptOptions& options, const LiteralVisitor& visit);

}  // namespace luasource
