// ServerPump: the language server between the bytes a client sends and the framed messages it is sent back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lsp/FrameFeeder.h"
#include "lsp/Server.h"

namespace lsp {

// Whatever carries the bytes (standard input and output natively, a
// JavaScript host for the WebAssembly module) only moves them: the framing
// both ways and what is logged of a cut input are the server's own.
class ServerPump {
public:
    // write: one framed message, to go out whole; false when it could not.
    using Write = std::function<bool(std::string_view)>;

    ServerPump(Write write, Server::Log log);
    ServerPump(const ServerPump&) = delete;
    ServerPump& operator=(const ServerPump&) = delete;

    // The bytes as they came, cut anywhere.
    void Feed(std::string_view bytes);
    // The input has ended (or failed, which is logged before).
    void End();

    // Once ended, or once a message could not go out, nothing more is read.
    bool Done() const { return server_.Ended() || outputLost_; }
    int ExitStatus() const { return server_.ExitStatus(); }

private:
    Write write_;
    Server::Log log_;
    bool outputLost_ = false;
    Server server_;
    FrameFeeder feeder_{server_};
};

}  // namespace lsp
