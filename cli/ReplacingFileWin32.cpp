/*
 * Output goes into a temporary file beside the target, and Commit moves that file over the target,
 * which keeps its old content until then. The constructor creates the temporary file, Write fills
 * it, and Commit flushes, closes and moves it, in that order. An object destroyed without a
 * successful Commit removes its temporary file.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "cli/NativeSystem.h"
#include "cli/Output.h"

namespace cli {

namespace {

class ReplacingFile : public Output {
public:
    explicit ReplacingFile(std::string path) : path_(std::move(path)) {
        // A name of our own beside the target, created exclusively so that no
        // other file is ever overwritten by the temporary one.
        int fd = -1;
        // Only a name already taken leads to another try: for "a.lua" in process 4120,
        // "a.lua.4120-0.tmp" is followed by "a.lua.4120-1.tmp".
        for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temp_ = path_ + "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
            fd = ::_open(temp_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) throw OutputError(NativeReason(path_));
        file_ = ::_fdopen(fd, "wb");
        if (file_ == nullptr) {
            // The destructor does not run for a constructor that throws, so the cleanup is done
            // here, with errno saved because both calls may change it.
            const int error = errno;
            ::_close(fd);
            std::remove(temp_.c_str());
            errno = error;
            throw OutputError(NativeReason(path_));
        }
    }

    ~ReplacingFile() override {
        if (file_ != nullptr) std::fclose(file_);
        if (!committed_) std::remove(temp_.c_str());
    }

    void Write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw OutputError(NativeReason(path_));
    }

    void Commit() override {
        if (std::fflush(file_) != 0 || ::_commit(::_fileno(file_)) != 0) throw OutputError(NativeReason(path_));
        const int closed = std::fclose(file_);
        // Cleared before the result is checked, since a stream is gone even when fclose fails and
        // the destructor must not close it again.
        file_ = nullptr;
        if (closed != 0) throw OutputError(NativeReason(path_));
        if (!::MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw OutputError(path_ + ": cannot replace (Windows error " + std::to_string(::GetLastError()) + ")");
        committed_ = true;
    }

private:
    std::string path_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace

std::unique_ptr<Output> OpenNativeReplacingFile(const std::string& path) { return std::make_unique<ReplacingFile>(path); }

}  // namespace cli
