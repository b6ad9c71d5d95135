// Server: the language server's lifecycle and its table of handlers, one for each method, between JSON and plain data.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lsp/JsonRpc.h"
#include "lsp/LiteralEdits.h"
#include "lsp/ScriptAnalysis.h"
#include "lsp/Settings.h"
#include "lsp/TextDocument.h"

namespace lsp {

class Server {
public:
    using Send = std::function<void(const std::string& body)>;
    using Log = std::function<void(const std::string& line)>;

    Server(Send send, Log log);

    // One message's body, as the framing cut it out.
    void Receive(std::string_view body);
    // A fault of the framing, which the client hears of as a parse error.
    void FramingFault(const std::string& reason);

    // After exit: the process ends with ExitStatus (0 only after shutdown).
    bool Ended() const { return ended_; }
    int ExitStatus() const { return state_ == State::ShutDown ? 0 : 1; }

private:
    enum class State { Uninitialised, Running, ShutDown };

    struct OpenDocument {
        TextDocument Document;
        Json Version;
        std::optional<ScriptAnalysis> Analysis;  // of the current text and settings, made when first needed
    };

    using RequestHandler = Json (Server::*)(const Json& params);
    using NotificationHandler = void (Server::*)(const Json& params);
    static const std::unordered_map<std::string_view, RequestHandler> Requests;
    static const std::unordered_map<std::string_view, NotificationHandler> Notifications;

    void Dispatch(const Json& message);
    void Request(const Json& id, const std::string& method, const Json& params);
    void Notification(const std::string& method, const Json& params);
    void Response(const Json& message);
    void Post(const Json& message);

    Json Initialize(const Json& params);
    Json Shutdown(const Json& params);
    Json Hover(const Json& params);
    Json InlayHint(const Json& params);
    Json CodeAction(const Json& params);
    Json Formatting(const Json& params);
    Json RangeFormatting(const Json& params);
    Json WillSaveWaitUntil(const Json& params);

    void Initialized(const Json& params);
    void DidOpen(const Json& params);
    void DidChange(const Json& params);
    void DidClose(const Json& params);
    void DidSave(const Json& params);
    void DidChangeConfiguration(const Json& params);

    void UseSettings(SettingsLayer& place, const Json& object);
    void PullConfiguration();
    void Publish(const std::string& uri, OpenDocument& document);
    void PublishAll();
    OpenDocument* Find(const Json& params);
    const ScriptAnalysis& AnalysisOf(OpenDocument& document);

    Json RangeJson(const TextDocument& document, std::size_t begin, std::size_t end) const;
    Json EditsJson(const TextDocument& document, const std::vector<TextEdit>& edits) const;
    ByteRange RangeOf(const TextDocument& document, const PositionRange& range) const;

    Send send_;
    Log log_;
    State state_ = State::Uninitialised;
    bool ended_ = false;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    bool markdown_ = false;
    bool pullsConfiguration_ = false;
    SettingsLayer initializationOptions_;
    SettingsLayer configuration_;  // the client's latest, pulled or pushed
    Settings settings_;            // the defaults with both layers over them
    std::map<std::string, OpenDocument> documents_;
    long long nextId_ = 1;
    std::set<long long> configurationRequests_;
};

}  // namespace lsp
