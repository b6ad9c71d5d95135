// FileAccess: how the project file's search and reading reach files: the file system natively, whatever a host answers elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace project {

// What tells a file that changed from one read before: its size and its
// time of change, in whatever unit the system counts it.
struct FileStamp {
    std::int64_t Changed = 0;
    std::uintmax_t Size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class FileAccess {
public:
    virtual ~FileAccess() = default;
    // Whether path names a regular file, links followed; a path that cannot
    // be looked at names none.
    virtual bool IsFile(const std::filesystem::path& path) = 0;
    // Zero where the file cannot be looked at.
    virtual FileStamp Stamp(const std::filesystem::path& path) = 0;
    // Up to limit bytes from the file's start into text; false with the
    // system's reason (as strerror words it) where it cannot be read.
    virtual bool Read(const std::filesystem::path& path, std::size_t limit, std::string& text, std::string& reason) = 0;
};

// The file system through the C++ library.
FileAccess& NativeFileAccess();

// What the project files are read through where no caller says otherwise:
// the native access until a host that answers for the files itself (the
// WebAssembly module's) puts its own in place, once, before any is read.
FileAccess& DefaultFileAccess();
void UseDefaultFileAccess(FileAccess& access);

}  // namespace project
