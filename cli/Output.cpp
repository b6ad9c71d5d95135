#include "Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class StandardOutput : public Output {
public:
    void Write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) Fail();
    }
    void Commit() override {
        if (std::fflush(stdout) != 0) Fail();
    }

private:
    [[noreturn]] static void Fail() {
        throw OutputError(std::string("standard output: ") + std::strerror(errno));
    }
};

}  // namespace

std::unique_ptr<Output> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }
