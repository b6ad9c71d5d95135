// OpenDocuments: the documents the client has open, each with its version and the analysis of its text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/JsonRpc.h"
#include "lsp/ScriptAnalysis.h"
#include "lsp/Settings.h"
#include "lsp/TextDocument.h"

namespace lsp {

// The text, its version and the analysis live together, so that no caller
// can pair an analysis with a text or settings it was not made from: a change
// of the text drops it, and one asked for with other settings is made again.
class OpenDocument {
public:
    OpenDocument(std::string text, Json version) : document_(std::move(text)), version_(std::move(version)) {}

    const TextDocument& Document() const { return document_; }
    const std::string& Text() const { return document_.Text(); }
    const Json& Version() const { return version_; }

    void Replace(std::size_t begin, std::size_t end, std::string_view text);
    void ReplaceAll(std::string text);
    void SetVersion(Json version) { version_ = std::move(version); }

    // Made when first asked for after a change, with the document's project
    // layer over the settings given.
    const ScriptAnalysis& Analysis(const Settings& settings);

    // The settings of the document's project file, which win over the client's.
    void SetProjectLayer(const SettingsLayer& layer) { projectLayer_ = layer; }

private:
    TextDocument document_;
    Json version_;
    SettingsLayer projectLayer_;
    std::optional<ScriptAnalysis> analysis_;
};

// By uri.
using OpenDocuments = std::map<std::string, OpenDocument, std::less<>>;

}  // namespace lsp
