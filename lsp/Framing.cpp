#include "lsp/Framing.h"

#include <algorithm>
#include <cstring>

namespace lsp {

namespace {

// No real header comes near this; a longer line is not a header at all.
constexpr std::size_t MaxHeaderLine = 4096;
constexpr std::string_view LengthHeader = "content-length";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A header name as HTTP allows it: the characters of a token.
bool IsToken(std::string_view name) {
    constexpr std::string_view Punctuation = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'z') || Punctuation.find(c) != std::string_view::npos;
    });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string Shown(std::string_view text) {
    constexpr std::size_t Most = 40;
    std::string shown;
    for (char c : text.substr(0, Most)) shown += (c >= ' ' && c < 0x7F) ? c : '?';
    return text.size() > Most ? shown + "..." : shown;
}

}  // namespace

void MessageReader::Feed(std::string_view bytes) { buffer_.append(bytes); }

std::optional<Frame> MessageReader::Next() {
    for (;;) {
        switch (state_) {
        case State::Skipping:
            if (!Resynchronise()) return std::nullopt;
            state_ = State::Headers;
            break;
        case State::Body: {
            if (Pending().size() < *length_) return std::nullopt;
            Frame frame{std::string(Pending().substr(0, *length_)), std::nullopt};
            Consume(*length_);
            state_ = State::Headers;
            length_.reset();
            return frame;
        }
        case State::Headers:
            if (std::optional<Frame> fault = NextHeaderLine()) return fault;
            if (state_ == State::Headers && Pending().find('\n') == std::string_view::npos) return std::nullopt;
            break;
        }
    }
}

// Reads one header line when a whole one is there; a fault comes back as a Frame.
std::optional<Frame> MessageReader::NextHeaderLine() {
    const std::string_view pending = Pending();
    const std::size_t end = pending.find('\n');
    if (end == std::string_view::npos) {
        if (pending.size() <= MaxHeaderLine) return std::nullopt;
        Consume(1);
        return Fault("a header line longer than " + std::to_string(MaxHeaderLine) + " bytes");
    }
    std::string_view line = pending.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
        // The line stays in the buffer until it is accepted, so that a search
        // after a fault still finds a header that starts in the middle of it.
        if (std::optional<Frame> fault = HeaderField(line)) return fault;
        inHeaders_ = true;
        Consume(end + 1);
        return std::nullopt;
    }
    Consume(end + 1);
    if (!inHeaders_) return std::nullopt;  // a stray line break between messages
    inHeaders_ = false;
    if (!length_) return Fault("a message without Content-Length");
    state_ = State::Body;
    return std::nullopt;
}

std::optional<Frame> MessageReader::HeaderField(std::string_view line) {
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || !IsToken(name)) {
        Consume(1);
        return Fault("not a header line: '" + Shown(line) + "'");
    }
    if (!EqualsIgnoringCase(name, LengthHeader)) return std::nullopt;  // Content-Type and the like
    const std::string_view value = Trimmed(line.substr(colon + 1));
    std::size_t length = 0;
    bool valid = !value.empty();
    for (char c : value) {
        valid = valid && c >= '0' && c <= '9' && length <= maxBody_;
        if (valid) length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!valid || length > maxBody_) {
        Consume(1);
        return Fault(valid || value.find_first_not_of("0123456789") == std::string_view::npos
                         ? "a Content-Length over the limit of " + std::to_string(maxBody_) + " bytes"
                         : "a Content-Length that is not a byte count: '" + Shown(value) + "'");
    }
    length_ = length;
    return std::nullopt;
}

std::optional<Frame> MessageReader::Fault(std::string reason) {
    state_ = State::Skipping;
    inHeaders_ = false;
    length_.reset();
    return Frame{{}, std::move(reason)};
}

// Drops what comes before the next "Content-Length"; false while there is none yet.
bool MessageReader::Resynchronise() {
    const std::string_view pending = Pending();
    for (std::size_t i = 0; i + LengthHeader.size() <= pending.size(); ++i) {
        if (Lower(pending[i]) == 'c' && EqualsIgnoringCase(pending.substr(i, LengthHeader.size()), LengthHeader)) {
            Consume(i);
            return true;
        }
    }
    // Keep what may be the start of the header, cut by the read.
    const std::size_t keep = std::min(pending.size(), LengthHeader.size() - 1);
    Consume(pending.size() - keep);
    return false;
}

std::optional<Frame> MessageReader::Finish() {
    const std::string_view pending = Pending();
    const bool unfinished = state_ == State::Body ||
                            (state_ == State::Headers && (inHeaders_ || pending.find_first_not_of(" \t\r\n") != std::string_view::npos));
    buffer_.clear();
    start_ = 0;
    if (!unfinished) return std::nullopt;
    return Fault(state_ == State::Body ? "the input ended inside a message's body" : "the input ended inside a message's header");
}

void MessageReader::Consume(std::size_t count) {
    start_ += count;
    // Move the rest to the front only now and then, so that a large body is not copied again and again.
    if (start_ >= 64 * 1024 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

std::string FrameMessage(std::string_view body) {
    std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    message.append(body);
    return message;
}

}  // namespace lsp
