#include <cstdint>
#include <cstring>
#include <vector>

#include "cli/Output.h"
#include "cli/Reason.h"
#include "cli/System.h"

namespace cli {

namespace {

// The output is compared with the file as it comes; only from the first
// difference on is a replacement written, starting with the part that matched.
class InPlaceFile : public Output {
public:
    explicit InPlaceFile(std::string path) : path_(std::move(path)) {
        int error = 0;
        original_ = CurrentSystem().OpenForReading(path_, error);
        if (original_ == nullptr) throw OutputError(Reason(path_, error));
    }

    void Write(std::string_view bytes) override {
        if (replacement_ == nullptr && Matches(bytes)) {
            matched_ += bytes.size();
            return;
        }
        Replace();
        replacement_->Write(bytes);
    }

    // A file whose content stays the same is not touched at all, so its
    // modification time says when it last really changed.
    void Commit() override {
        if (replacement_ == nullptr) {
            char next = 0;
            if (ReadOriginal(&next, 1) == 0) return;
        }
        Replace();
        // Windows cannot replace a file that is still open.
        original_.reset();
        replacement_->Commit();
    }

private:
    // Fewer bytes than size only at the end of the file; a failure throws.
    std::size_t ReadOriginal(char* into, std::size_t size) {
        int error = 0;
        const std::size_t read = original_->Read(into, size, error);
        if (error != 0) throw OutputError(Reason(path_, error));
        return read;
    }

    bool Matches(std::string_view bytes) {
        compared_.resize(bytes.size());
        const std::size_t read = ReadOriginal(compared_.data(), bytes.size());
        return read == bytes.size() && std::memcmp(compared_.data(), bytes.data(), read) == 0;
    }

    void Replace() {
        if (replacement_ != nullptr) return;
        replacement_ = OpenReplacingFile(path_);
        if (const int error = original_->Rewind(); error != 0) throw OutputError(Reason(path_, error));
        compared_.resize(64 * 1024);
        for (std::uint64_t left = matched_; left > 0;) {
            const std::size_t want = left < compared_.size() ? static_cast<std::size_t>(left) : compared_.size();
            if (ReadOriginal(compared_.data(), want) != want) throw OutputError(path_ + ": changed while it was read");
            replacement_->Write({compared_.data(), want});
            left -= want;
        }
    }

    std::string path_;
    std::unique_ptr<SystemFile> original_;
    std::uint64_t matched_ = 0;
    std::vector<char> compared_;
    std::unique_ptr<Output> replacement_;
};

}  // namespace

// Replacing a symbolic link would put a file in its place and leave the
// file it points to as it was.
std::unique_ptr<Output> OpenInPlaceFile(const std::string& path) {
    if (CurrentSystem().IsSymbolicLink(path)) throw OutputError(path + ": is a symbolic link; give the file it points to");
    return std::make_unique<InPlaceFile>(path);
}

}  // namespace cli
