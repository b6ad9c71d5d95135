#include "cli/Output.h"

#include <cerrno>

#include "cli/Reason.h"
#include "cli/System.h"

namespace cli {

namespace {

class StandardOutput : public Output {
public:
    void Write(std::string_view bytes) override { Check(CurrentSystem().WriteStandardOutput(bytes)); }
    void Commit() override { Check(CurrentSystem().FlushStandardOutput()); }

private:
    // The reader has gone, as head does once it has its lines: end the way a
    // filter ends that the signal stops, even where the write failed with
    // EPIPE instead.
    static void Check(int error) {
        if (error == 0) return;
        if (error == EPIPE) CurrentSystem().EndForBrokenPipe();
        throw OutputError(Reason("standard output", error));
    }
};

}  // namespace

std::unique_ptr<Output> OpenStandardOutput() { return std::make_unique<StandardOutput>(); }

std::unique_ptr<Output> OpenReplacingFile(const std::string& path) { return CurrentSystem().OpenReplacingFile(path); }

}  // namespace cli
