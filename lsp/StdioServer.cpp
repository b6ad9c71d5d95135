/*
 * Runs the server as a blocking loop: bytes read from standard input go to the feeder, which
 * drives the server, and the server's messages are framed and written to standard output. The loop
 * ends on exit, at the end of input or when a write fails.
 */
#include "lsp/StdioServer.h"

#include <cerrno>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "lsp/FrameFeeder.h"
#include "lsp/Framing.h"
#include "lsp/ProcessMemory.h"
#include "lsp/Server.h"

namespace lsp {

namespace {

// What is there, without waiting for a full buffer as fread would: a
// message must be answered as soon as it has come.
long ReadSome(char* buffer, unsigned size) {
    for (;;) {
#ifdef _WIN32
        const long count = ::_read(0, buffer, size);
#else
        const long count = ::read(0, buffer, size);
#endif
        // A read interrupted by a signal is tried again; 0 means the end of input and a negative
        // count a real error, with errno set.
        if (count >= 0 || errno != EINTR) return count;
    }
}

void Log(const std::string& line) { std::fprintf(stderr, "vornelik-encode: %s\n", line.c_str()); }

}  // namespace

int RunLanguageServer() {
    KeepFreedMemory();
    bool outputLost = false;
    Server server(
        [&](const std::string& body) {
            const std::string message = FrameMessage(body);
            // Flushed for each message, since a buffered answer would leave the client waiting.
            if (std::fwrite(message.data(), 1, message.size(), stdout) != message.size() || std::fflush(stdout) != 0) outputLost = true;
        },
        Log);
    FrameFeeder feeder(server);
    // Limits one read, not one message: a chunk may end in the middle of a frame.
    std::string buffer(64 * 1024, '\0');
    while (!server.Ended() && !outputLost) {
        const long count = ReadSome(buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count <= 0) {
            if (count < 0) Log(std::string("standard input: ") + std::strerror(errno));
            if (std::optional<std::string> fault = feeder.Finish()) Log("framing: " + *fault);
            break;
        }
        feeder.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    if (outputLost) Log("standard output was closed; the client has gone");
    return server.ExitStatus();
}

}  // namespace lsp
