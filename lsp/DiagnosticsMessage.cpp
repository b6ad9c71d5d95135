/*
 * Appends fixed JSON fragments and converted values to one string in a single pass. Nothing checks
 * the nesting, so a brace or bracket opened in one fragment has to be closed by a later one.
 */
#include "lsp/DiagnosticsMessage.h"

#include "lsp/JsonText.h"

namespace lsp {

std::string DiagnosticsMessage(std::string_view uri, const Json& version, const std::vector<Diagnostic>& diagnostics,
                               const ProtocolPositions& positions) {
    const bool versioned = version.is_number_integer();
    // Dumped once, as it is repeated in the data of each diagnostic.
    const std::string versionText = versioned ? version.dump() : std::string();
    std::string body = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
    AppendJsonString(body, uri);
    if (versioned) body += R"(,"version":)" + versionText;
    body += R"(,"diagnostics":[)";
    // An empty list still gives a message with an empty array, which clears what the client showed
    // before.
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        const Diagnostic& diagnostic = diagnostics[i];
        body += i == 0 ? R"({"range":)" : R"(,{"range":)";
        positions.AppendRange(body, diagnostic.Begin, diagnostic.End);
        body += R"(,"severity":)";
        AppendJsonNumber(body, static_cast<std::size_t>(diagnostic.Level));
        body += R"(,"code":)";
        AppendJsonString(body, diagnostic.Code);
        body += R"(,"source":)";
        AppendJsonString(body, DiagnosticSource);
        body += R"(,"message":)";
        AppendJsonString(body, diagnostic.Message);
        // The data names the place in bytes, which a client sends back untouched.
        body += R"(,"data":{"offset":)";
        AppendJsonNumber(body, diagnostic.Begin);
        if (versioned) body += R"(,"version":)" + versionText;
        // Closes the data, then the diagnostic.
        body += "}}";
    }
    // Closes the array, the params and the message.
    body += "]}}";
    return body;
}

}  // namespace lsp
