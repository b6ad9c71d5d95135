/*
 * Carries out the System interface with the C library, std::filesystem and, for standard input,
 * the raw descriptor. Opened files are handed out as objects that close themselves. Failures to
 * open, read, write or list come back as errno numbers, which Describe turns into text; several
 * calls fall back on a fixed number where errno was left at 0, so that the failure is not taken
 * for success.
 */
#include "cli/NativeSystem.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cli {

namespace {

namespace fs = std::filesystem;

class NativeFile final : public SystemFile {
public:
    // Takes ownership of file, which must not be null, since the destructor closes it without
    // asking.
    explicit NativeFile(std::FILE* file) : file_(file) {}
    ~NativeFile() override { std::fclose(file_); }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    std::size_t Read(char* into, std::size_t size, int& error) override {
        errno = 0;
        const std::size_t count = std::fread(into, 1, size, file_);
        // fread gives a short count both at the end and on failure; only ferror tells them apart.
        error = count < size && std::ferror(file_) ? (errno != 0 ? errno : EIO) : 0;
        return count;
    }

    int Rewind() override {
        // fseek leaves the error flag set, and Read would then report the old failure again at the
        // next short count.
        std::clearerr(file_);
        return std::fseek(file_, 0, SEEK_SET) == 0 ? 0 : (errno != 0 ? errno : EIO);
    }

    bool IsRegular() override {
#ifdef _WIN32
        struct _stat64 status;
        return ::_fstat64(::_fileno(file_), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
        struct stat status;
        return ::fstat(::fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
#endif
    }

private:
    std::FILE* file_;
};

FolderEntry::Kind KindOf(const fs::directory_entry& entry) {
    std::error_code error;
    // Looks at the link itself, so a link to a folder is a Link and not a Folder.
    const fs::file_status status = entry.symlink_status(error);
    if (error) return FolderEntry::Kind::Other;
    if (fs::is_symlink(status)) return FolderEntry::Kind::Link;
    if (fs::is_directory(status)) return FolderEntry::Kind::Folder;
    if (fs::is_regular_file(status)) return FolderEntry::Kind::File;
    return FolderEntry::Kind::Other;
}

class Native final : public System {
public:
    std::unique_ptr<SystemFile> OpenForReading(const std::string& path, int& error) override {
        errno = 0;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            error = errno != 0 ? errno : ENOENT;
            return nullptr;
        }
        return std::make_unique<NativeFile>(file);
    }

    std::size_t ReadStandardInput(char* into, std::size_t size, int& error) override {
        // A pipe gives what it has at the moment, so a short count is not the end; only 0 is. On
        // success error is left alone, so the caller must zero it first, as Input::Fill does.
        for (;;) {
#ifdef _WIN32
            const long count = ::_read(0, into, static_cast<unsigned>(size));
#else
            const long count = static_cast<long>(::read(0, into, size));
#endif
            if (count >= 0) return static_cast<std::size_t>(count);
            if (errno == EINTR) continue;
            error = errno;
            return 0;
        }
    }

    int WriteStandardOutput(std::string_view bytes) override {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return 0;
        return errno != 0 ? errno : EIO;
    }

    int FlushStandardOutput() override {
        errno = 0;
        // Written bytes may have got no further than the buffer of stdout, so their failure can
        // first show here. ferror also catches an earlier failed write, after which fflush may
        // find nothing to do and succeed.
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
        return errno != 0 ? errno : EIO;
    }

    void WriteStandardError(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }

    // Even where SIGPIPE was ignored and the write failed with EPIPE instead.
    [[noreturn]] void EndForBrokenPipe() override {
#ifdef SIGPIPE
        // With the default action back, raise ends the process by the signal, and its parent sees
        // that. _Exit serves where SIGPIPE does not exist or is blocked.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
#endif
        std::_Exit(1);
    }

    bool IsFolder(const std::string& path) override {
        std::error_code error;
        return fs::is_directory(path, error);
    }

    bool IsSymbolicLink(const std::string& path) override {
        std::error_code error;
        return fs::is_symlink(path, error);
    }

    int ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) override {
        std::error_code error;
        fs::directory_iterator entry(folder, error), end;
        // increment takes the error code where ++ could throw. On failure the entries found so far
        // stay in the list.
        for (; !error && entry != end; entry.increment(error)) {
            entries.push_back({entry->path().string(), entry->path().filename().string(), KindOf(*entry)});
        }
        return error ? error.default_error_condition().value() : 0;  // as errno, on Windows too
    }

    std::unique_ptr<Output> OpenReplacingFile(const std::string& path) override { return OpenNativeReplacingFile(path); }

    project::FileAccess& ProjectFiles() override { return project::NativeFileAccess(); }

    std::string Describe(int error) override { return std::strerror(error); }
};

}  // namespace

System& NativeSystem() {
    static Native native;
#ifdef _WIN32
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    return native;
}

}  // namespace cli
