// Framing: the base protocol's Content-Length messages cut out of a byte stream, and written with their exact length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// One thing read from the stream: a message's body, or a fault of the framing
// that the reader has stepped over.
struct Frame {
    std::string Body;
    std::optional<std::string> Fault;  // what the reader dropped and why; then there is no body
};

// Takes the input however it is cut into reads: Feed what came, then take
// every Frame that Next has. Headers end with CR LF (a bare LF is taken too);
// Content-Length is required and Content-Type is not checked, since the body
// is UTF-8 JSON whatever it says. After a fault the reader looks for the next
// "Content-Length" and goes on from there, so one bad message does not take
// the rest of the session with it.
class MessageReader {
public:
    // A body larger than this is refused rather than held in memory.
    static constexpr std::size_t DefaultMaxBody = 64 * 1024 * 1024;

    explicit MessageReader(std::size_t maxBody = DefaultMaxBody) : maxBody_(maxBody) {}

    void Feed(std::string_view bytes);
    std::optional<Frame> Next();
    // At the end of the input: a fault when it ended inside a message.
    std::optional<Frame> Finish();

private:
    std::optional<Frame> NextHeaderLine();
    std::optional<Frame> Fault(std::string reason);
    std::optional<Frame> HeaderField(std::string_view line);
    bool Resynchronise();
    std::string_view Pending() const { return std::string_view(buffer_).substr(start_); }
    void Consume(std::size_t count);

    enum class State { Headers, Body, Skipping };
    std::size_t maxBody_;
    std::string buffer_;
    std::size_t start_ = 0;  // bytes of buffer_ already taken
    State state_ = State::Headers;
    bool inHeaders_ = false;  // a header line of this message was read
    std::optional<std::size_t> length_;
};

// The message as it goes on the wire: its header with the body's byte count, then the body.
std::string FrameMessage(std::string_view body);

}  // namespace lsp
