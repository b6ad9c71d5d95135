/*
 * Frames each message the server sends and feeds it the client's bytes until it has ended or a
 * write has failed.
 */
#include "lsp/ServerPump.h"

#include <optional>
#include <utility>

#include "lsp/Framing.h"

namespace lsp {

ServerPump::ServerPump(Write write, Server::Log log)
    : write_(std::move(write)),
      log_(std::move(log)),
      server_(
          [this](const std::string& body) {
              if (outputLost_) return;
              if (!write_(FrameMessage(body))) {
                  // Set at the first failed write, so the loss is logged once and later messages
                  // are dropped.
                  outputLost_ = true;
                  log_("standard output was closed; the client has gone");
              }
          },
          log_) {}

void ServerPump::Feed(std::string_view bytes) {
    if (!Done()) feeder_.Feed(bytes);
}

void ServerPump::End() {
    if (std::optional<std::string> fault = feeder_.Finish()) log_("framing: " + *fault);
}

}  // namespace lsp
