#include "wasm/ServerRun.h"

#include <string>

#include "cli/Complaint.h"

namespace wasm {

// The host writes the messages to its standard output as they come, so
// nothing here can find them lost; a host that cannot write ends the run.
ServerRun::ServerRun()
    : pump_(
          [this](std::string_view message) {
              Output.append(message.data(), message.size());
              return true;
          },
          [this](const std::string& line) { Notes += std::string(cli::Program) + ": " + line + "\n"; }) {}

}  // namespace wasm
