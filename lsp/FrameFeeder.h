// FrameFeeder: the bytes of the input as they are read, cut into messages and handed to the server until it ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lsp/Framing.h"
#include "lsp/Server.h"

namespace lsp {

class FrameFeeder {
public:
    explicit FrameFeeder(Server& server) : server_(server) {}

    // Every message the bytes complete goes to the server, a fault of the
    // framing as a parse error; nothing more once the server has ended.
    void Feed(std::string_view bytes);
    // At the end of the input: why the last message was cut short, or nothing.
    std::optional<std::string> Finish();

private:
    Server& server_;
    MessageReader reader_;
};

}  // namespace lsp
