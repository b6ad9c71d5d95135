#include "lsp/StdioServer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "lsp/ProcessMemory.h"
#include "lsp/ServerPump.h"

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
    ServerPump pump(
        [](std::string_view message) {
            return std::fwrite(message.data(), 1, message.size(), stdout) == message.size() && std::fflush(stdout) == 0;
        },
        Log);
    std::string buffer(64 * 1024, '\0');
    while (!pump.Done()) {
        const long count = ReadSome(buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count <= 0) {
            if (count < 0) Log(std::string("standard input: ") + std::strerror(errno));
            pump.End();
            break;
        }
        pump.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    return pump.ExitStatus();
}

}  // namespace lsp
