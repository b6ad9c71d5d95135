/*
 * Answers file questions through the C++ library and keeps one process-wide choice of access.
 * Callers get the object a host has put in place, or else the native one, built on first use.
 */
#include "project/FileAccess.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace project {

namespace {

namespace fs = std::filesystem;

class Native final : public FileAccess {
public:
    bool IsFile(const fs::path& path) override {
        std::error_code error;
        return fs::is_regular_file(path, error);
    }

    FileStamp Stamp(const fs::path& path) override {
        std::error_code error;
        const fs::file_time_type changed = fs::last_write_time(path, error);
        const std::uintmax_t size = fs::file_size(path, error);
        return {error ? 0 : static_cast<std::int64_t>(changed.time_since_epoch().count()), error ? 0 : size};
    }

    bool Read(const fs::path& path, std::size_t limit, std::string& text, std::string& reason) override {
        // A stream gives no reason for a failed open, so errno is cleared first; a value found
        // afterwards belongs to this open, and zero selects the fixed wording.
        errno = 0;
        std::ifstream stream(path, std::ios::binary);
        if (!stream.is_open()) {
            reason = errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
            return false;
        }
        text.assign(limit, '\0');
        stream.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than limit sets eof and fail but not bad, so it still counts as read.
        if (stream.bad()) {
            reason = "cannot be read";
            return false;
        }
        text.resize(static_cast<std::size_t>(stream.gcount()));
        return true;
    }
};

// Not owned: the object put here must outlive its use.
FileAccess* Default = nullptr;

}  // namespace

FileAccess& NativeFileAccess() {
    static Native native;
    return native;
}

FileAccess& DefaultFileAccess() { return Default != nullptr ? *Default : NativeFileAccess(); }

void UseDefaultFileAccess(FileAccess& access) { Default = &access; }

}  // namespace project
