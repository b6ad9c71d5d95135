#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/Output.h"
#include "cli/Reason.h"

namespace cli {

namespace {

// The output is compared with the file as it comes; only from the first
// difference on is a replacement written, starting with the part that matched.
class InPlaceFile : public Output {
public:
    explicit InPlaceFile(std::string path) : path_(std::move(path)), original_(std::fopen(path_.c_str(), "rb")) {
        if (original_ == nullptr) throw OutputError(Reason(path_));
    }

    ~InPlaceFile() override {
        if (original_ != nullptr) std::fclose(original_);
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
            const bool atEnd = std::fgetc(original_) == EOF;
            if (std::ferror(original_)) throw OutputError(Reason(path_));
            if (atEnd) return;
        }
        Replace();
        // Windows cannot replace a file that is still open.
        std::fclose(original_);
        original_ = nullptr;
        replacement_->Commit();
    }

private:
    bool Matches(std::string_view bytes) {
        compared_.resize(bytes.size());
        const std::size_t read = std::fread(compared_.data(), 1, bytes.size(), original_);
        if (std::ferror(original_)) throw OutputError(Reason(path_));
        return read == bytes.size() && std::memcmp(compared_.data(), bytes.data(), read) == 0;
    }

    void Replace() {
        if (replacement_ != nullptr) return;
        replacement_ = OpenReplacingFile(path_);
        if (std::fseek(original_, 0, SEEK_SET) != 0) throw OutputError(Reason(path_));
        compared_.resize(64 * 1024);
        for (std::uint64_t left = matched_; left > 0;) {
            const std::size_t want = left < compared_.size() ? static_cast<std::size_t>(left) : compared_.size();
            if (std::fread(compared_.data(), 1, want, original_) != want) throw OutputError(Reason(path_));
            replacement_->Write({compared_.data(), want});
            left -= want;
        }
    }

    std::string path_;
    std::FILE* original_;
    std::uint64_t matched_ = 0;
    std::vector<char> compared_;
    std::unique_ptr<Output> replacement_;
};

}  // namespace

// Replacing a symbolic link would put a file in its place and leave the
// file it points to as it was.
std::unique_ptr<Output> OpenInPlaceFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) throw OutputError(path + ": is a symbolic link; give the file it points to");
    return std::make_unique<InPlaceFile>(path);
}

}  // namespace cli
