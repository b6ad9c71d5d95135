#include "cli/ServerCommand.h"

#include <string>

#include "cli/Complaint.h"
#include "cli/System.h"
#include "lsp/ProcessMemory.h"
#include "lsp/ServerPump.h"

namespace cli {

namespace {

void Log(const std::string& line) { Complain(line); }

}  // namespace

int RunServer() {
    lsp::KeepFreedMemory();
    System& system = CurrentSystem();
    lsp::ServerPump pump(
        [&system](std::string_view message) {
            return system.WriteStandardOutput(message) == 0 && system.FlushStandardOutput() == 0;
        },
        Log);
    // What is there, without waiting for a full buffer: a message must be
    // answered as soon as it has come.
    std::string buffer(64 * 1024, '\0');
    while (!pump.Done()) {
        int error = 0;
        const std::size_t count = system.ReadStandardInput(buffer.data(), buffer.size(), error);
        if (count == 0) {
            if (error != 0) Log("standard input: " + system.Describe(error));
            pump.End();
            break;
        }
        pump.Feed(std::string_view(buffer.data(), count));
    }
    return pump.ExitStatus();
}

}  // namespace cli
