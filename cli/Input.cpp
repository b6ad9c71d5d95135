#include "cli/Input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "cli/Complaint.h"
#include "cli/Reason.h"
#include "codepage/EncodingGuess.h"

namespace cli {

using filter::EncodingChoice;

Input::Input(const std::string& path)
    : name_(path == "-" ? std::string(StandardInputName) : path),
      file_(path == "-" ? stdin : std::fopen(path.c_str(), "rb")),
      owned_(path != "-") {
    if (file_ == nullptr) Complain(Reason(name_));
}

Input::~Input() { Close(); }

bool Input::CanReadTwice() const {
    if (!owned_ || file_ == nullptr) return false;
#ifdef _WIN32
    struct _stat64 status;
    return ::_fstat64(::_fileno(file_), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status;
    return ::fstat(::fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
#endif
}

std::string_view Input::Read() {
    if (held_) {
        const std::size_t count = std::min(PieceSize, held_->size() - heldAt_);
        const std::string_view piece(held_->data() + heldAt_, count);
        heldAt_ += count;
        atEnd_ = count < PieceSize;
        return piece;
    }
    if (buffer_.empty()) buffer_.resize(PieceSize);
    const std::size_t count = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (count < buffer_.size()) {
        atEnd_ = true;
        if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
    }
    return {buffer_.data(), count};
}

void Input::ComplainOfFailure() const { Complain(Reason(name_, error_)); }

bool Input::Rewind() {
    atEnd_ = false;
    if (held_) {
        heldAt_ = 0;
        return true;
    }
    if (std::fseek(file_, 0, SEEK_SET) == 0) return true;
    error_ = errno != 0 ? errno : EIO;
    return false;
}

bool Input::Hold() {
    std::string text;
    for (;;) {
        const std::string_view piece = Read();
        text.append(piece);
        if (AtEnd()) break;
    }
    if (Failed()) return false;
    held_ = std::move(text);
    heldAt_ = 0;
    atEnd_ = false;
    return true;
}

void Input::Close() {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

std::optional<EncodingChoice> ChooseEncoding(Input& input, std::optional<codepage::Encoding> from,
                                             std::optional<codepage::Encoding> to) {
    EncodingChoice choice;
    if (from || !input.CanReadTwice()) {
        choice.How = from ? EncodingChoice::Way::Given : EncodingChoice::Way::FirstCharacter;
        choice.From = from.value_or(codepage::Encoding::Utf8);
        choice.To = to.value_or(choice.From);
        return choice;
    }
    codepage::WholeTextGuess guess;
    for (;;) {
        if (!guess.Feed(input.Read()) || input.AtEnd()) break;
    }
    if (input.Failed() || !input.Rewind()) {
        input.ComplainOfFailure();
        return std::nullopt;
    }
    choice.How = EncodingChoice::Way::WholeText;
    choice.From = guess.Finish();
    choice.To = to.value_or(choice.From);
    choice.BeyondAscii = guess.BeyondAscii();
    return choice;
}

}  // namespace cli
