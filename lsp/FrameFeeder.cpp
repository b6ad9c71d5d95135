/*
 * Drains the complete frames from the reader on each feed; an incomplete one waits there for more
 * bytes.
 */
#include "lsp/FrameFeeder.h"

namespace lsp {

void FrameFeeder::Feed(std::string_view bytes) {
    if (server_.Ended()) return;
    reader_.Feed(bytes);
    // Asked again after each frame, since a message may end the server with others still buffered.
    while (!server_.Ended()) {
        std::optional<Frame> frame = reader_.Next();
        if (!frame) break;
        if (frame->Fault) {
            server_.FramingFault(*frame->Fault);
        } else {
            server_.Receive(frame->Body);
        }
    }
}

std::optional<std::string> FrameFeeder::Finish() {
    std::optional<Frame> cut = reader_.Finish();
    if (!cut) return std::nullopt;
    return std::move(cut->Fault);
}

}  // namespace lsp
