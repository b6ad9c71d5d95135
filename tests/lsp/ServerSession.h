// ServerSession: a Server driven with message bodies in the tests, its answers kept as JSON.
#pragma once

#include <string>
#include <vector>

#include "lsp/FrameFeeder.h"
#include "lsp/Framing.h"
#include "lsp/Server.h"

struct ServerSession {
    std::vector<lsp::Json> Sent;
    lsp::Server Server{[this](const std::string& body) { Sent.push_back(lsp::Json::parse(body)); }, [](const std::string&) {}};
    lsp::FrameFeeder Feeder{Server};

    // Framed and fed as the stdio loop feeds what it reads.
    void Receive(const std::string& body) { Feeder.Feed(lsp::FrameMessage(body)); }
    void Notify(const std::string& method, const lsp::Json& params) {
        Receive(lsp::Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
    }
    // The answer to the request, which must be the last message sent.
    lsp::Json Request(const std::string& method, const lsp::Json& params) {
        const int id = nextId_++;
        Receive(lsp::Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
        if (Sent.empty() || Sent.back().value("id", lsp::Json()) != id) return lsp::Json{{"no answer", method}};
        return Sent.back();
    }
    lsp::Json Initialize(const lsp::Json& params = {{"capabilities", lsp::Json::object()}}) {
        lsp::Json answer = Request("initialize", params);
        Notify("initialized", lsp::Json::object());
        return answer;
    }
    // The diagnostics last published for the document.
    lsp::Json Published(const std::string& uri) const {
        for (auto message = Sent.rbegin(); message != Sent.rend(); ++message)
            if (message->value("method", "") == "textDocument/publishDiagnostics" && (*message)["params"]["uri"] == uri)
                return (*message)["params"];
        return nullptr;
    }

private:
    int nextId_ = 1;
};
