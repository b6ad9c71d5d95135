// Fuzz target: any bytes sent to the language server give framed JSON-RPC messages in valid UTF-8, or nothing,
// the same however the bytes are cut into reads; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "lsp/FrameFeeder.h"
#include "lsp/Framing.h"
#include "lsp/Server.h"

namespace {

// What the server writes for the input fed in pieces of the given size (0: all at once).
std::string Session(std::string_view input, std::size_t piece) {
    std::string written;
    lsp::Server server([&](const std::string& body) { written += lsp::FrameMessage(body); }, [](const std::string&) {});
    lsp::FrameFeeder feeder(server);
    const std::size_t step = piece == 0 ? input.size() + 1 : piece;
    for (std::size_t at = 0; at < input.size() && !server.Ended(); at += step) feeder.Feed(input.substr(at, step));
    return written;
}

void CheckMessages(const std::string& written) {
    lsp::MessageReader reader;
    reader.Feed(written);
    while (std::optional<lsp::Frame> frame = reader.Next()) {
        fuzz::Require(!frame->Fault, "the server's output is framed with exact lengths", frame->Fault.value_or(""));
        // The parser refuses invalid UTF-8 in a string, so parsing checks it too.
        const lsp::Json message = lsp::Json::parse(frame->Body, nullptr, false);
        fuzz::Require(!message.is_discarded(), "each body is JSON in valid UTF-8", fuzz::Shown(frame->Body));
        const lsp::MessageKind kind = lsp::KindOf(message);
        const bool answer = kind == lsp::MessageKind::Response && (message.contains("result") != message.contains("error"));
        fuzz::Require(answer || kind == lsp::MessageKind::Notification || kind == lsp::MessageKind::Request,
                      "each body is a JSON-RPC message", fuzz::Shown(frame->Body));
    }
    fuzz::Require(!reader.Finish(), "the output ends with a whole message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string whole = Session(input, 0);
    CheckMessages(whole);
    // Cut into reads: after each byte, and in pieces of a size that the input chooses.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    for (std::size_t cut : {std::size_t{1}, piece}) {
        const std::string split = Session(input, cut);
        fuzz::Require(split == whole, "the same output however the input is cut", fuzz::Difference(whole, split));
    }
    return 0;
}
