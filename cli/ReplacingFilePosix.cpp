#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/NativeSystem.h"
#include "cli/Output.h"

namespace cli {

namespace {

// An interrupted run must not leave its half-written file behind; the handler
// may only use what is safe in a signal, so the name waits in a fixed buffer.
char PendingTemp[4096];

extern "C" void RemovePendingTemp(int signal) {
    if (PendingTemp[0] != '\0') ::unlink(PendingTemp);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void GuardTemp(const std::string& temp) {
    // A file size limit (ulimit -f) would end the program by its signal
    // part-way, the temporary file left behind; ignored, the write fails
    // with EFBIG and is reported like any other failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    if (temp.size() >= sizeof PendingTemp) return;
    std::memcpy(PendingTemp, temp.c_str(), temp.size() + 1);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, RemovePendingTemp);
}

void Unguard() { PendingTemp[0] = '\0'; }

// The file a symbolic link leads to, as the shell's > writes through a link:
// replacing the link itself would cut it off from the file it names. A link
// to nowhere leads to the file it would name, which is then made.
std::string ThroughLinks(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {  // as many as Linux follows
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
        char next[4096];
        const ssize_t length = ::readlink(target.c_str(), next, sizeof next);
        if (length < 0 || static_cast<std::size_t>(length) == sizeof next) return target;
        const std::string named(next, static_cast<std::size_t>(length));
        const std::size_t slash = target.rfind('/');
        const bool fromRoot = !named.empty() && named[0] == '/';
        target = fromRoot || slash == std::string::npos ? named : target.substr(0, slash + 1) + named;
    }
    errno = ELOOP;
    throw OutputError(NativeReason(path));
}

// Mode for the new file: an existing file keeps its own; a new one gets what
// the umask allows, as if created directly.
mode_t ModeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

class ReplacingFile : public Output {
public:
    explicit ReplacingFile(std::string path) : path_(std::move(path)), target_(ThroughLinks(path_)) {
        const std::size_t slash = target_.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        temp_ = folder + (slash == std::string::npos ? "/" : "") + "." + name + ".XXXXXX";
        const int fd = ::mkstemp(temp_.data());
        if (fd < 0) throw OutputError(NativeReason(path_));
        GuardTemp(temp_);
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            const int error = errno;
            ::close(fd);
            Discard();
            errno = error;
            throw OutputError(NativeReason(path_));
        }
    }

    ~ReplacingFile() override {
        if (file_ != nullptr) std::fclose(file_);
        if (!committed_) Discard();
    }

    void Write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw OutputError(NativeReason(path_));
    }

    void Commit() override {
        const int fd = ::fileno(file_);
        if (std::fflush(file_) != 0 || ::fchmod(fd, ModeFor(target_)) != 0 || ::fsync(fd) != 0)
            throw OutputError(NativeReason(path_));
        const int closed = std::fclose(file_);
        file_ = nullptr;
        if (closed != 0 || std::rename(temp_.c_str(), target_.c_str()) != 0) throw OutputError(NativeReason(path_));
        committed_ = true;
        Unguard();
    }

private:
    void Discard() {
        ::unlink(temp_.c_str());
        Unguard();
    }

    std::string path_;    // as given, for messages
    std::string target_;  // the file replaced: path_ through any links
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace

std::unique_ptr<Output> OpenNativeReplacingFile(const std::string& path) { return std::make_unique<ReplacingFile>(path); }

}  // namespace cli
