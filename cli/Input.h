// Input: one file or standard input, read in pieces (again from its start where it can be), and the encoding it is read in.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/System.h"
#include "codepage/Encoding.h"
#include "filter/EncodingChoice.h"

namespace cli {

inline constexpr std::string_view StandardInputName = "<stdin>";

class Input {
public:
    // Large enough that system calls cost little, small enough to stay in cache.
    static constexpr std::size_t PieceSize = 64 * 1024;

    // "-" is standard input. A file that cannot be opened is complained of.
    explicit Input(const std::string& path);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Opened() const { return file_ != nullptr || !owned_; }
    const std::string& Name() const { return name_; }

    // A file, which can be read twice; standard input is taken as a stream
    // even where it is a file, so that it is judged the same way however the
    // shell gives it.
    bool CanReadTwice() const;

    // The next piece, valid until the next call. One shorter than PieceSize
    // is the last (AtEnd), the input having ended or failed (Failed).
    std::string_view Read();
    bool AtEnd() const { return atEnd_; }
    bool Failed() const { return error_ != 0; }
    // "NAME: reason" for what Failed tells.
    void ComplainOfFailure() const;

    // Back to the start, to be read again; false when it failed. A stream
    // must be held first.
    bool Rewind();
    // Takes in what is left of a stream, to be read from memory from here on
    // and so read again; false when reading failed. The one place an input
    // is kept whole: where the run must see all of it before it writes.
    bool Hold();

    void Close();

private:
    // As much as standard input or the file gives, up to a whole piece.
    std::size_t Fill();

    std::string name_;
    std::unique_ptr<SystemFile> file_;  // nothing for standard input
    bool owned_;
    std::vector<char> buffer_;
    bool atEnd_ = false;
    int error_ = 0;
    std::optional<std::string> held_;
    std::size_t heldAt_ = 0;  // where Read goes on in held_
};

// How an input is to be read: as --from (or its project file) says, or
// judged. A file is read once whole to be judged (only up to its first fault
// of UTF-8), then from its start again to be converted; a stream is judged
// as it comes, by its first character beyond ASCII. Nothing after
// complaining of a failure to read.
std::optional<filter::EncodingChoice> ChooseEncoding(Input& input, std::optional<codepage::Encoding> from,
                                                     std::optional<codepage::Encoding> to);

}  // namespace cli
