// GuessingStream: a stream read as UTF-8 or windows-1251 by its first character beyond ASCII.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "codepage/Ascii.h"
#include "codepage/EncodingGuess.h"
#include "filter/EncodingChoice.h"

namespace filter {

// A stream cannot be read twice to be judged whole. Until its first
// character beyond ASCII it is fed as UTF-8, which ASCII also is; that
// character decides, and the converter (a Filter told it is Guessing, or a
// script's run, made for UTF-8 both ways) reads the rest as it says.
// Where the output's encoding follows the input's, it does unless something
// beyond ASCII was already written as UTF-8 (an escape decoded before the
// first raw character): the output then stays UTF-8, so it is one text.
//
// The guess is the same however the stream is cut: a character cut in two
// waits for its last bytes, and one cut off by the end is no UTF-8.
template <typename Converter>
class GuessingStream {
public:
    // to: the output's encoding when given; otherwise it follows the input's.
    GuessingStream(Converter& converter, std::optional<codepage::Encoding> to) : converter_(converter), to_(to) {
        choice_.How = EncodingChoice::Way::FirstCharacter;
        choice_.To = to.value_or(codepage::Encoding::Utf8);
    }

    // The output for this piece, valid until the next call. Throws what the converter throws.
    std::string_view Feed(std::string_view piece) {
        if (choice_.BeyondAscii) return converter_.Feed(piece);
        output_.clear();
        if (held_.empty()) {
            const std::size_t ascii = codepage::AsciiPrefix(piece);
            if (ascii == piece.size()) return Pass(piece);
            Keep(Pass(piece.substr(0, ascii)));
            piece.remove_prefix(ascii);
            if (piece.empty()) return output_;
        }
        // Four bytes tell, so only a piece shorter than that waits whole.
        const std::string start = held_ + std::string(piece.substr(0, 4 - held_.size()));
        char32_t first = 0;
        const auto guess = codepage::GuessByFirstCharacter(Bytes(start), start.size(), true, first);
        if (!guess) {
            held_ = start;
            return output_;
        }
        Decide(*guess, first);
        Keep(converter_.Feed(std::exchange(held_, {})));
        Keep(converter_.Feed(piece));
        return output_;
    }

    std::string_view Finish() {
        if (held_.empty()) return converter_.Finish();
        output_.clear();
        char32_t first = 0;
        Decide(*codepage::GuessByFirstCharacter(Bytes(held_), held_.size(), false, first), first);
        Keep(converter_.Feed(std::exchange(held_, {})));
        Keep(converter_.Finish());
        return output_;
    }

    // How the stream is read so far: as UTF-8 while it is ASCII.
    const EncodingChoice& Choice() const { return choice_; }

private:
    static const unsigned char* Bytes(const std::string& text) {
        return reinterpret_cast<const unsigned char*>(text.data());
    }

    // Feeds ASCII, before the guess.
    std::string_view Pass(std::string_view ascii) {
        const std::string_view written = converter_.Feed(ascii);
        if (!to_ && !wroteBeyondAscii_) wroteBeyondAscii_ = !codepage::IsAscii(written);
        return written;
    }

    void Keep(std::string_view written) { output_.append(written.data(), written.size()); }

    void Decide(codepage::Encoding from, char32_t first) {
        choice_.BeyondAscii = true;
        choice_.From = from;
        choice_.First = first;
        choice_.To = to_ ? *to_ : wroteBeyondAscii_ ? codepage::Encoding::Utf8 : from;
        converter_.ReadAs(choice_.From, choice_.To);
    }

    Converter& converter_;
    std::optional<codepage::Encoding> to_;
    EncodingChoice choice_;
    bool wroteBeyondAscii_ = false;
    std::string held_;  // the start of the first character beyond ASCII, cut off by a piece's end
    std::string output_;
};

}  // namespace filter
