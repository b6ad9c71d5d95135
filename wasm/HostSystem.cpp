/*
 * Passes the program's file, stream and folder requests to the JavaScript object Module.host,
 * through small EM_JS functions that turn a thrown error into a plain return value. Where a cause
 * is wanted, the catch leaves the error in Module.vkFault, and the C++ side calls HostError to
 * turn it into an errno number before it asks the host for anything else. One static Host serves
 * all callers and holds the output not yet written; the file objects it hands out own their
 * descriptors and give them up when destroyed.
 */
#include "wasm/HostSystem.h"

#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "cli/Reason.h"

namespace {

// Each call gives -1 where the host threw; the error's code (ENOENT, EPIPE)
// waits for vk_host_error.
EM_JS(int, vk_host_error, (char* into, int size), {
    const code = (Module.vkFault && Module.vkFault.code) || 'EIO';
    Module.vkFault = null;
    stringToUTF8(String(code), into, size);
});

// The module's memory as a string of bytes, copied, so that it stays valid
// whatever the host does; growth cannot come during the call.
EM_JS(char*, vk_host_current_folder, (), {
    try {
        const text = new TextEncoder().encode(Module.host.currentFolder());
        // The encoded bytes carry no ending zero, so one more byte is asked for and set below. The
        // block is the caller's to free.
        const at = _malloc(text.length + 1);
        HEAPU8.set(text, at);
        HEAPU8[at + text.length] = 0;
        return at;
    } catch (e) {
        Module.vkFault = e;
        return 0;
    }
});

EM_JS(int, vk_host_open, (const char* path, int size), {
    try { return Module.host.open(HEAPU8.slice(path, path + size)); } catch (e) { Module.vkFault = e; return -1; }
});

// A subarray is a window on the module's memory, so what the host fills in lands in the caller's
// buffer; the slice used for paths is a copy and would lose it.
EM_JS(int, vk_host_read, (int fd, char* into, int size), {
    try { return Module.host.read(fd, HEAPU8.subarray(into, into + size)); } catch (e) { Module.vkFault = e; return -1; }
});

EM_JS(int, vk_host_rewind, (int fd), {
    try { Module.host.rewind(fd); return 0; } catch (e) { Module.vkFault = e; return -1; }
});

// A throw counts as not regular and leaves no fault behind, so there is no error to ask for after
// a 0.
EM_JS(int, vk_host_is_regular, (int fd), {
    try { return Module.host.isRegular(fd) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, vk_host_close, (int fd), {
    try { Module.host.close(fd); } catch (e) {}
});

// A file of the host's own, opened to be written and then read back; -1
// where the host has none (the library's, which a page runs too) or cannot
// make one, as the native program's tmpfile can fail: the program then
// holds in memory what it would have put there, and no fault is told.
EM_JS(int, vk_host_scratch_open, (), {
    if (typeof Module.host.scratchOpen !== 'function') return -1;
    try {
        const fd = Module.host.scratchOpen();
        return fd === null ? -1 : fd;
    } catch (e) {
        return -1;
    }
});

EM_JS(int, vk_host_read_standard_input, (char* into, int size), {
    try { return Module.host.readStandardInput(HEAPU8.subarray(into, into + size)); } catch (e) { Module.vkFault = e; return -1; }
});

// No count comes back, so the host must take the whole piece or throw; 0 tells the caller that
// nothing is left to send.
EM_JS(int, vk_host_write, (int fd, const char* bytes, int size), {
    try { Module.host.write(fd, HEAPU8.subarray(bytes, bytes + size)); return 0; } catch (e) { Module.vkFault = e; return -1; }
});

EM_JS(void, vk_host_end_for_broken_pipe, (), { Module.host.endForBrokenPipe(); });

// what: 0 a folder, 1 a regular file (both through links), 2 a symbolic link.
EM_JS(int, vk_host_is, (const char* path, int size, int what), {
    const bytes = HEAPU8.slice(path, path + size);
    try {
        return (what === 0 ? Module.host.isFolder(bytes) : what === 1 ? Module.host.isFile(bytes) : Module.host.isSymbolicLink(bytes)) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// The address is in bytes and HEAPF64 counts in eights: address 4096 is element 512, and the
// second number goes to 513. If the host throws, both numbers are 0.
EM_JS(void, vk_host_stamp, (const char* path, int size, double* into), {
    let stamp = [0, 0];
    try { stamp = Module.host.stamp(HEAPU8.slice(path, path + size)); } catch (e) {}
    HEAPF64[into >> 3] = stamp[0];
    HEAPF64[(into >> 3) + 1] = stamp[1];
});

// The entries as one block the module frees: each a kind letter, the name, a zero.
EM_JS(char*, vk_host_list, (const char* path, int size, int* length), {
    try {
        const entries = Module.host.list(HEAPU8.slice(path, path + size));
        let total = 0;
        // Two bytes beyond the name are the kind letter and the zero, so a file named ab takes
        // four. The name is an array of bytes, and its length counts bytes, not characters.
        for (const entry of entries) total += entry.name.length + 2;
        // The extra byte keeps an empty folder from asking for a block of size 0, which may come
        // back null and would be taken for a failure.
        const at = _malloc(total + 1);
        let end = at;
        for (const entry of entries) {
            HEAPU8[end++] = entry.kind.charCodeAt(0);
            HEAPU8.set(entry.name, end);
            end += entry.name.length;
            HEAPU8[end++] = 0;
        }
        HEAP32[length >> 2] = total;
        return at;
    } catch (e) {
        Module.vkFault = e;
        return 0;
    }
});

EM_JS(int, vk_host_replace_open, (const char* path, int size), {
    try { return Module.host.replaceOpen(HEAPU8.slice(path, path + size)); } catch (e) { Module.vkFault = e; return -1; }
});

EM_JS(int, vk_host_replace_commit, (int fd), {
    try { Module.host.replaceCommit(fd); return 0; } catch (e) { Module.vkFault = e; return -1; }
});

EM_JS(void, vk_host_replace_discard, (int fd), {
    try { Module.host.replaceDiscard(fd); } catch (e) {}
});

int Size(std::string_view text) { return static_cast<int>(text.size()); }

// The host's errors by their code, with the words the C library of the
// native build has for them, so that messages read the same.
struct KnownError {
    std::string_view Code;
    int Number;
    std::string_view Words;
};

// Errors cross by name because the module's errno numbers need not be those of the system the host
// runs on.
constexpr KnownError KnownErrors[] = {
    {"ENOENT", ENOENT, "No such file or directory"},
    {"EACCES", EACCES, "Permission denied"},
    {"EPERM", EPERM, "Operation not permitted"},
    {"EISDIR", EISDIR, "Is a directory"},
    {"ENOTDIR", ENOTDIR, "Not a directory"},
    {"ELOOP", ELOOP, "Too many levels of symbolic links"},
    {"ENAMETOOLONG", ENAMETOOLONG, "File name too long"},
    {"EMFILE", EMFILE, "Too many open files"},
    {"EIO", EIO, "Input/output error"},
    {"ENOSPC", ENOSPC, "No space left on device"},
    {"EDQUOT", EDQUOT, "Disk quota exceeded"},
    {"EFBIG", EFBIG, "File too large"},
    {"EROFS", EROFS, "Read-only file system"},
    {"EEXIST", EEXIST, "File exists"},
    {"EPIPE", EPIPE, "Broken pipe"},
    {"EBADF", EBADF, "Bad file descriptor"},
    {"EINVAL", EINVAL, "Invalid argument"},
    {"EBUSY", EBUSY, "Device or resource busy"},
    {"ETXTBSY", ETXTBSY, "Text file busy"},
    {"EXDEV", EXDEV, "Invalid cross-device link"},
    {"ENOTEMPTY", ENOTEMPTY, "Directory not empty"},
    {"EAGAIN", EAGAIN, "Resource temporarily unavailable"},
};

// The error number of what the host last threw.
int HostError() {
    char code[32];
    // Asking also clears the fault, so a second call without a new failure gives EIO. A code too
    // long for the buffer is cut, matches nothing in the table and ends as EIO too.
    vk_host_error(code, sizeof code);
    for (const KnownError& known : KnownErrors)
        if (known.Code == code) return known.Number;
    return EIO;
}

// A file the host has open, read from its start; Base is what the program
// takes it as, cli::SystemFile or cli::ScratchFile.
template <class Base>
class HostFileOf : public Base {
public:
    explicit HostFileOf(int fd) : fd_(fd) {}
    ~HostFileOf() override { vk_host_close(fd_); }
    // A copy would close the same descriptor a second time.
    HostFileOf(const HostFileOf&) = delete;
    HostFileOf& operator=(const HostFileOf&) = delete;

    // Asks again until the buffer is full or the host gives 0 for the end: with size 10 and
    // answers of 4, 3 and 0 the result is 7. On a failure the bytes already read still count, and
    // error is written only then, so the caller sets it to 0 first and looks at it as well as at
    // the count.
    std::size_t Read(char* into, std::size_t size, int& error) override {
        std::size_t count = 0;
        while (count < size) {
            const int read = vk_host_read(fd_, into + count, static_cast<int>(size - count));
            if (read < 0) {
                error = HostError();
                break;
            }
            if (read == 0) break;
            count += static_cast<std::size_t>(read);
        }
        return count;
    }

    int Rewind() override { return vk_host_rewind(fd_) == 0 ? 0 : HostError(); }
    bool IsRegular() override { return vk_host_is_regular(fd_) == 1; }

protected:
    int fd_;
};

using HostFile = HostFileOf<cli::SystemFile>;

// Closing it is the host's removing it.
class HostScratchFile final : public HostFileOf<cli::ScratchFile> {
public:
    using HostFileOf::HostFileOf;

    int Write(std::string_view bytes) override { return vk_host_write(fd_, bytes.data(), Size(bytes)) == 0 ? 0 : HostError(); }
};

class HostReplacingFile final : public cli::Output {
public:
    // Members are initialised in the order they are declared, so path_ is already filled when the
    // opening reads it; the parameter has been moved from by then.
    explicit HostReplacingFile(std::string path) : path_(std::move(path)), fd_(vk_host_replace_open(path_.data(), Size(path_))) {
        // Throwing from the constructor means the destructor does not run, so no discard is sent
        // for a descriptor that was not opened.
        if (fd_ < 0) throw cli::OutputError(cli::Reason(path_, HostError()));
    }
    // Leaving without a successful Commit, by an exception for example, drops what was written.
    ~HostReplacingFile() override {
        if (!committed_) vk_host_replace_discard(fd_);
    }
    HostReplacingFile(const HostReplacingFile&) = delete;
    HostReplacingFile& operator=(const HostReplacingFile&) = delete;

    void Write(std::string_view bytes) override {
        if (vk_host_write(fd_, bytes.data(), Size(bytes)) != 0) throw cli::OutputError(cli::Reason(path_, HostError()));
    }

    void Commit() override {
        if (vk_host_replace_commit(fd_) != 0) throw cli::OutputError(cli::Reason(path_, HostError()));
        // Set after the host has agreed; a commit that fails throws before this and leaves the
        // discarding to the destructor.
        committed_ = true;
    }

private:
    std::string path_;
    int fd_;
    bool committed_ = false;
};

class HostFileAccess final : public project::FileAccess {
public:
    bool IsFile(const std::filesystem::path& path) override { return vk_host_is(path.c_str(), Size(path.native()), 1) == 1; }

    project::FileStamp Stamp(const std::filesystem::path& path) override {
        // The numbers cross as doubles, which are exact for whole numbers up to 2^53; the casts
        // below drop any fraction.
        double stamp[2] = {0, 0};
        vk_host_stamp(path.c_str(), Size(path.native()), stamp);
        return {static_cast<std::int64_t>(stamp[0]), static_cast<std::uintmax_t>(stamp[1])};
    }

    bool Read(const std::filesystem::path& path, std::size_t limit, std::string& text, std::string& reason) override;
};

// Standard output is gathered into pieces as the C library's buffer does,
// so that a report of many short lines costs few calls to the host.
class Host final : public cli::System {
public:
    std::unique_ptr<cli::SystemFile> OpenForReading(const std::string& path, int& error) override {
        const int fd = vk_host_open(path.data(), Size(path));
        if (fd < 0) {
            error = HostError();
            return nullptr;
        }
        return std::make_unique<HostFile>(fd);
    }

    std::unique_ptr<cli::ScratchFile> OpenScratchFile() override {
        const int fd = vk_host_scratch_open();
        if (fd < 0) return nullptr;
        return std::make_unique<HostScratchFile>(fd);
    }

    // Asks the host once and may return fewer bytes than size, unlike the files' Read, which goes
    // on until the buffer is full. A 0 is a failure if error was set.
    std::size_t ReadStandardInput(char* into, std::size_t size, int& error) override {
        const int count = vk_host_read_standard_input(into, static_cast<int>(size));
        if (count >= 0) return static_cast<std::size_t>(count);
        error = HostError();
        return 0;
    }

    // With 60000 bytes waiting, 5000 more make 65000, which fits in 65536, and are kept; 10000
    // more would make 70000, so the waiting bytes go out first and the 10000 start a new piece. A
    // piece of 65536 or more that does not fit goes straight to the host after the flush, which
    // keeps the order. An error may therefore belong to bytes from earlier calls.
    int WriteStandardOutput(std::string_view bytes) override {
        if (pending_.size() + bytes.size() <= Buffered) {
            pending_.append(bytes);
            return 0;
        }
        if (const int error = FlushStandardOutput(); error != 0) return error;
        if (bytes.size() < Buffered) {
            pending_.append(bytes);
            return 0;
        }
        return vk_host_write(1, bytes.data(), Size(bytes)) == 0 ? 0 : HostError();
    }

    // The last piece stays in memory until this is called, as destroying Host does not write it.
    int FlushStandardOutput() override {
        if (pending_.empty()) return 0;
        const int status = vk_host_write(1, pending_.data(), Size(pending_));
        // Cleared whether or not the write succeeded, so bytes that failed are not sent again.
        pending_.clear();
        return status == 0 ? 0 : HostError();
    }

    void WriteStandardError(std::string_view bytes) override {
        // HostError is called here to clear the fault; its number is dropped.
        if (vk_host_write(2, bytes.data(), Size(bytes)) != 0) HostError();  // nothing can be said of it anywhere
    }

    [[noreturn]] void EndForBrokenPipe() override {
        vk_host_end_for_broken_pipe();
        // Keeps the promise not to return, should the host's call come back.
        std::abort();
    }

    bool IsFolder(const std::string& path) override { return vk_host_is(path.data(), Size(path), 0) == 1; }
    bool IsSymbolicLink(const std::string& path) override { return vk_host_is(path.data(), Size(path), 2) == 1; }

    // Entries are added to what the vector already holds, and a failure leaves it as it was.
    int ListFolder(const std::string& folder, std::vector<cli::FolderEntry>& entries) override {
        int length = 0;
        char* block = vk_host_list(folder.data(), Size(folder), &length);
        if (block == nullptr) return HostError();
        // The length ends the walk, so an empty folder gives a block but no turns. From a file ab
        // at 0, the next entry starts at 0 + 2 + 2 = 4.
        for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
            const char kind = block[at];
            const std::string name(block + at + 1);
            at += name.size() + 2;
            entries.push_back({(std::filesystem::path(folder) / name).string(), name, KindOf(kind)});
        }
        // The block came from the module's own malloc in vk_host_list, so free is its match.
        std::free(block);
        return 0;
    }

    std::unique_ptr<cli::Output> OpenReplacingFile(const std::string& path) override {
        return std::make_unique<HostReplacingFile>(path);
    }

    project::FileAccess& ProjectFiles() override { return files_; }

    std::string Describe(int error) override {
        for (const KnownError& known : KnownErrors)
            if (known.Number == error) return std::string(known.Words);
        // For numbers outside the table, such as those HostError does not give.
        return std::strerror(error);
    }

private:
    static constexpr std::size_t Buffered = 64 * 1024;

    static cli::FolderEntry::Kind KindOf(char kind) {
        using Kind = cli::FolderEntry::Kind;
        return kind == 'f' ? Kind::File : kind == 'd' ? Kind::Folder : kind == 'l' ? Kind::Link : Kind::Other;
    }

    // Holds at most Buffered bytes between calls.
    std::string pending_;
    HostFileAccess files_;
};

bool HostFileAccess::Read(const std::filesystem::path& path, std::size_t limit, std::string& text, std::string& reason) {
    // Must start at 0, since Read leaves it alone when nothing fails.
    int error = 0;
    const std::unique_ptr<cli::SystemFile> file = wasm::HostSystem().OpenForReading(path.string(), error);
    if (file == nullptr) {
        reason = wasm::HostSystem().Describe(error);
        return false;
    }
    // Room for the full limit is made first and then cut to what was read. A file longer than
    // limit gives its first limit bytes and still returns true, so a caller who must know has to
    // compare the size.
    text.assign(limit, '\0');
    text.resize(file->Read(text.data(), limit, error));
    if (error != 0) {
        reason = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

namespace wasm {

cli::System& HostSystem() {
    // Built at the first call and shared from then on, so output from different callers gathers in
    // one buffer in order.
    static Host host;
    return host;
}

void FollowHostCurrentFolder() {
    char* folder = vk_host_current_folder();
    if (folder == nullptr) return;
    std::error_code error;
    // The folder has to exist among the module's files before it can become the current one. The
    // error argument keeps both calls from throwing, and a failure is passed over.
    std::filesystem::create_directories(folder, error);
    std::filesystem::current_path(folder, error);
    std::free(folder);
}

}  // namespace wasm
