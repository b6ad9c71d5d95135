// Output: where the filter's result goes; a named file is replaced whole or not at all.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

// A failed write or replace; the message names the file and the reason.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Output {
public:
    virtual ~Output() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Makes the output final. An output destroyed without Commit leaves
    // nothing behind where it can help it: a named file keeps its old content.
    virtual void Commit() = 0;
};

std::unique_ptr<Output> OpenStandardOutput();

// Writes beside the file and replaces it only on Commit, so a failure half-way
// leaves an existing file as it was and no new file behind.
std::unique_ptr<Output> OpenReplacingFile(const std::string& path);

// Replaces the file with the output only if they differ; on Commit, like
// OpenReplacingFile. The file must exist and stay as it is meanwhile.
std::unique_ptr<Output> OpenInPlaceFile(const std::string& path);

}  // namespace cli
