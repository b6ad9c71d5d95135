#include "cli/Output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/Reason.h"

namespace cli {

namespace {

// The reader has gone, as head does once it has its lines: end the way a
// filter ends that the signal stops, quietly, even when SIGPIPE was ignored
// and the write failed with EPIPE instead.
[[noreturn]] void EndForBrokenPipe() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
#endif
    std::_Exit(1);
}

class StandardOutput : public Output {
public:
    void Write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) Fail();
    }
    void Commit() override {
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail();
    }

private:
    [[noreturn]] static void Fail() {
        if (errno == EPIPE) EndForBrokenPipe();
        throw OutputError(Reason("standard output"));
    }
};

}  // namespace

std::unique_ptr<Output> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

void UseBinaryStandardStreams() {
#ifdef _WIN32
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace cli
