// ServerCommand: --lsp, the language server on standard input and output, the way editors start it.
#pragma once

namespace cli {

// Serves until exit or the end of the input and returns the exit status:
// 0 after shutdown, else 1. Only framed UTF-8 JSON goes to standard output;
// what the server has to say to a person goes to standard error.
int RunServer();

}  // namespace cli
