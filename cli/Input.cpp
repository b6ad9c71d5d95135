/*
 * Reads one file or standard input in pieces and settles which encodings it is converted from and
 * to. Read takes its bytes from the held text once Hold has run, otherwise from the system through
 * Fill, and a piece shorter than PieceSize marks the end. ChooseEncoding may read a file to judge
 * it, then rewinds it so that the conversion starts at the first byte.
 */
#include "cli/Input.h"

#include <algorithm>
#include <cerrno>

#include "cli/Complaint.h"
#include "cli/Reason.h"
#include "codepage/EncodingGuess.h"

namespace cli {

using filter::EncodingChoice;

Input::Input(const std::string& path) : name_(path == "-" ? std::string(StandardInputName) : path), owned_(path != "-") {
    if (!owned_) return;
    int error = 0;
    file_ = CurrentSystem().OpenForReading(path, error);
    if (file_ == nullptr) Complain(Reason(name_, error));
}

Input::~Input() { Close(); }

bool Input::CanReadTwice() const { return file_ != nullptr && file_->IsRegular(); }

std::string_view Input::Read() {
    if (held_) {
        // Held text that is a whole number of pieces ends with an empty one: 131072 bytes give
        // 65536, 65536 and 0, and only the last sets atEnd_.
        const std::size_t count = std::min(PieceSize, held_->size() - heldAt_);
        const std::string_view piece(held_->data() + heldAt_, count);
        heldAt_ += count;
        atEnd_ = count < PieceSize;
        return piece;
    }
    if (buffer_.empty()) buffer_.resize(PieceSize);
    const std::size_t count = Fill();
    atEnd_ = count < buffer_.size();
    return {buffer_.data(), count};
}

std::size_t Input::Fill() {
    std::size_t count = 0;
    // A pipe may give fewer bytes than asked while more is to come, so reading goes on until the
    // piece is full; a short piece would pass for the end.
    while (count < buffer_.size() && error_ == 0) {
        const std::size_t size = buffer_.size() - count;
        int error = 0;
        const std::size_t read = owned_ ? file_->Read(buffer_.data() + count, size, error)
                                        : CurrentSystem().ReadStandardInput(buffer_.data() + count, size, error);
        error_ = error;
        if (read == 0) break;
        count += read;
    }
    return count;
}

void Input::ComplainOfFailure() const { Complain(Reason(name_, error_)); }

bool Input::Rewind() {
    atEnd_ = false;
    if (held_) {
        heldAt_ = 0;
        return true;
    }
    // A stream that was not held has no file to rewind, which counts as EIO.
    error_ = file_ != nullptr ? file_->Rewind() : EIO;
    return error_ == 0;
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

void Input::Close() { file_.reset(); }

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
    // Failed is asked first because Rewind overwrites error_ and would lose the reason the read
    // failed.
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
