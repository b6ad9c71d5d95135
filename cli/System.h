// System: all the program asks of the system it runs on, one interface that the native build and a JavaScript host each answer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Output.h"
#include "project/FileAccess.h"

namespace cli {

// A file opened to be read from its start.
class SystemFile {
public:
    virtual ~SystemFile() = default;
    // Up to size bytes, fewer where the file ends or fails; error is then
    // the system's error number, or 0 at the end.
    virtual std::size_t Read(char* into, std::size_t size, int& error) = 0;
    // Back to the start; 0 or the error number.
    virtual int Rewind() = 0;
    // A regular file, not a pipe or a device, so it can be read twice.
    virtual bool IsRegular() = 0;
};

// One name in a folder, as a walk meets it: links are not followed.
struct FolderEntry {
    enum class Kind { File, Folder, Link, Other };
    std::string Path;  // the folder's path and the name, joined as the system joins them
    std::string Name;
    Kind Type = Kind::Other;
};

class System {
public:
    virtual ~System() = default;

    // nullptr, with the error number, where it cannot be opened.
    virtual std::unique_ptr<SystemFile> OpenForReading(const std::string& path, int& error) = 0;
    // What standard input has, at most size bytes, waiting for some; 0 at
    // its end or with error set where it failed.
    virtual std::size_t ReadStandardInput(char* into, std::size_t size, int& error) = 0;
    // 0 or the error number; written whole or not.
    virtual int WriteStandardOutput(std::string_view bytes) = 0;
    virtual int FlushStandardOutput() = 0;
    // Messages for a person; nothing can be done where they are lost.
    virtual void WriteStandardError(std::string_view bytes) = 0;
    // The reader of standard output has gone: end as a filter that the
    // signal stops, quietly.
    [[noreturn]] virtual void EndForBrokenPipe() = 0;

    // Whether the path names a folder, links followed; one that cannot be
    // looked at names none.
    virtual bool IsFolder(const std::string& path) = 0;
    virtual bool IsSymbolicLink(const std::string& path) = 0;
    // The folder's entries, in no order; 0 or the error number.
    virtual int ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) = 0;

    // A file written beside path that takes its place on Commit, through
    // any symbolic link, keeping an existing file's permissions; nothing is
    // left behind without Commit. Throws OutputError.
    virtual std::unique_ptr<Output> OpenReplacingFile(const std::string& path) = 0;

    // How the project files are found and read.
    virtual project::FileAccess& ProjectFiles() = 0;

    // The words for an error number, as the C library has them.
    virtual std::string Describe(int error) = 0;
};

// The system the program runs over: the one its entry was given. The
// program runs once a process, so its parts reach the system here rather
// than through every constructor between the entry and them.
System& CurrentSystem();

// Sets the system for the program's run, and puts back the one before.
class UsingSystem {
public:
    explicit UsingSystem(System& system);
    ~UsingSystem();
    UsingSystem(const UsingSystem&) = delete;
    UsingSystem& operator=(const UsingSystem&) = delete;

private:
    System* before_;
};

}  // namespace cli
