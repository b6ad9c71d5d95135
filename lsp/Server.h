// Server: the language server's handlers, one for each of the protocol's events, between JSON and plain data.
#pragma once

#include <string>
#include <string_view>

#include "lsp/Dispatcher.h"
#include "lsp/JsonRpc.h"
#include "lsp/OpenDocuments.h"
#include "lsp/ProjectLayers.h"
#include "lsp/ProtocolPositions.h"
#include "lsp/Settings.h"

namespace lsp {

class Server {
public:
    using Send = Dispatcher::Send;
    using Log = Dispatcher::Log;

    Server(Send send, Log log);

    // One message's body, as the framing cut it out.
    void Receive(std::string_view body) { dispatcher_.Receive(body); }
    // A fault of the framing, which the client hears of as a parse error.
    void FramingFault(const std::string& reason) { dispatcher_.FramingFault(reason); }

    // After exit: the process ends with ExitStatus (0 only after shutdown).
    bool Ended() const { return dispatcher_.Ended(); }
    int ExitStatus() const { return dispatcher_.ExitStatus(); }

private:
    Json OnInitialize(const Json& params);
    Json OnHover(const Json& params);
    Json OnInlayHint(const Json& params);
    Json OnCodeAction(const Json& params);
    Json OnFormatting(const Json& params);
    Json OnRangeFormatting(const Json& params);
    Json OnWillSaveWaitUntil(const Json& params);

    void OnInitialized(const Json& params);
    void OnDidOpen(const Json& params);
    void OnDidChange(const Json& params);
    void OnDidClose(const Json& params);
    void OnDidChangeConfiguration(const Json& params);
    void OnConfiguration(const Json& result);

    void UseSettings(SettingsLayer& place, const Json& object);
    void PullConfiguration();
    void Publish(const std::string& uri, OpenDocument& document);
    void PublishAll();
    void SettingsChanged();
    void TellUser(const std::string& message);
    OpenDocument* Find(const Json& params);
    ProtocolPositions PositionsIn(const OpenDocument& document) const { return {document.Document(), encoding_}; }

    Dispatcher dispatcher_;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    bool markdown_ = false;
    bool pullsConfiguration_ = false;
    bool refreshesInlayHints_ = false;
    SettingsLayer initializationOptions_;
    SettingsLayer configuration_;  // the client's latest, pulled or pushed
    Settings settings_;            // the defaults with both layers over them
    OpenDocuments documents_;
    ProjectLayers projectLayers_;  // each document's project file, over settings_
};

}  // namespace lsp
