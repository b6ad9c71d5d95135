// ServerRun: the language server inside the module, fed the bytes the client sends, giving back what goes to it.
#pragma once

#include "lsp/ServerPump.h"
#include "wasm/HostRun.h"

namespace wasm {

class ServerRun : public HostRun {
public:
    ServerRun();

    void Feed(std::string_view bytes) override { pump_.Feed(bytes); }
    void Finish() override { pump_.End(); }
    bool Done() const override { return pump_.Done(); }
    int ExitStatus() const override { return pump_.ExitStatus(); }

private:
    lsp::ServerPump pump_;
};

}  // namespace wasm
