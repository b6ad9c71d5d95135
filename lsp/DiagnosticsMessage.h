// DiagnosticsMessage: a document's publishDiagnostics notification, written straight as JSON text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp/JsonRpc.h"
#include "lsp/ProtocolPositions.h"
#include "lsp/ScriptAnalysis.h"

namespace lsp {

// The source each of our diagnostics names; a client's diagnostic from elsewhere is not ours to fix.
inline constexpr std::string_view DiagnosticSource = "vornelik";

// A script can have tens of thousands of diagnostics, and building them as
// JSON values first costs more than the analysis. The version is left out
// unless it is an integer.
std::string DiagnosticsMessage(std::string_view uri, const Json& version, const std::vector<Diagnostic>& diagnostics,
                               const ProtocolPositions& positions);

}  // namespace lsp
