/*
 * Answers a language client: the constructor binds protocol methods to handlers that read JSON,
 * work on open documents in byte offsets and give JSON back. OnInitialize settles the position
 * units and notes what the client can do; settings come then or later and are folded into
 * settings_. Opening or changing a document, or new settings, leads to Publish, which refreshes
 * the project layer and sends diagnostics. The document requests look their document up with Find,
 * take its Analysis for settings_ and convert offsets through PositionsIn, against the text as it
 * then stands.
 */
#include "lsp/Server.h"

#include <algorithm>
#include <vector>

#include "lsp/CodeActions.h"
#include "lsp/EncodingRepairs.h"
#include "lsp/DiagnosticsMessage.h"
#include "lsp/Hover.h"
#include "lsp/InlayHints.h"
#include "lsp/Params.h"

namespace lsp {

namespace {

const char* EncodingName(PositionEncoding encoding) {
    switch (encoding) {
    case PositionEncoding::Utf8: return "utf-8";
    case PositionEncoding::Utf16: return "utf-16";
    case PositionEncoding::Utf32: return "utf-32";
    }
    // Reached only by a value outside the enumerators; UTF-16 is the protocol's own default.
    return "utf-16";
}

// The client's first choice among those it offers; UTF-16 when it offers none.
PositionEncoding ChosenEncoding(const Json& capabilities) {
    const Json* offered = Path(capabilities, {"general", "positionEncodings"});
    if (offered == nullptr || !offered->is_array()) return PositionEncoding::Utf16;
    // The client's order decides, and unknown names are passed over: "utf-7", "utf-32", "utf-16"
    // in that order gives Utf32.
    for (const Json& name : *offered) {
        if (name == "utf-8") return PositionEncoding::Utf8;
        if (name == "utf-16") return PositionEncoding::Utf16;
        if (name == "utf-32") return PositionEncoding::Utf32;
    }
    return PositionEncoding::Utf16;
}

Json Capabilities(PositionEncoding encoding) {
    Json kinds = Json::array();
    for (std::string_view kind : {ActionKind::QuickFix, ActionKind::QuickFixKeep, ActionKind::Escape, ActionKind::Decode, ActionKind::Keep, ActionKind::FixAll, ActionKind::DecodeAll})
        kinds.push_back(kind);
    kinds.push_back(ActionKind::RepairEncoding);
    // Configuration can still change after this answer, so willSaveWaitUntil is announced whatever
    // EscapeOnSave says, and OnWillSaveWaitUntil looks at the setting at each save. With
    // resolveProvider false there is no second request to fill an action in, so OnCodeAction has
    // to send its edits at once.
    return {
        {"positionEncoding", EncodingName(encoding)},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2 /* incremental */}, {"save", {{"includeText", false}}}, {"willSaveWaitUntil", true}}},
        {"hoverProvider", true},
        {"inlayHintProvider", true},
        {"codeActionProvider", {{"codeActionKinds", kinds}, {"resolveProvider", false}}},
        {"documentFormattingProvider", true},
        {"documentRangeFormattingProvider", true},
    };
}

// A method name beside the member function that serves it. The handler's type is a parameter
// because requests return Json and notifications return nothing.
template <class Handler>
struct Binding {
    std::string_view Method;
    Handler On;
};
using RequestBinding = Binding<Json (Server::*)(const Json& params)>;
using NotificationBinding = Binding<void (Server::*)(const Json& params)>;

// The context's diagnostics of ours, in bytes, beside the JSON of each, which the action that fixes it names.
void ReadContext(const Json& diagnostics, const OpenDocument& document, const ProtocolPositions& positions,
                 ActionRequest& request, std::vector<const Json*>& ours) {
    for (const Json& diagnostic : diagnostics) {
        const Json* code = Path(diagnostic, {"code"});
        const Json* source = Path(diagnostic, {"source"});
        // A diagnostic that names no source is still taken if its code is a string; one that names
        // another source is skipped.
        if (code == nullptr || !code->is_string() || (source != nullptr && *source != DiagnosticSource)) continue;
        ByteRange range = positions.RangeOf(RangeField(diagnostic, "range"));
        // Some clients send a diagnostic back with its columns counted their own way (Neovim 0.7
        // in bytes); the data we gave it comes back as it was, and names the place exactly.
        const Json* offset = Path(diagnostic, {"data", "offset"});
        const Json* version = Path(diagnostic, {"data", "version"});
        // The offset counts bytes in the version it was sent for, so it is used only while the
        // document is still at that version, or when the data names none. Otherwise the range
        // converted above stands.
        if (offset != nullptr && offset->is_number_unsigned() && (version == nullptr || *version == document.Version())) {
            // Keeps the range inside the text and in order. In a text of 100 bytes, offset 120
            // becomes Begin 100, and an End of 90 is raised to 100.
            range.Begin = std::min(offset->get<std::size_t>(), document.Text().size());
            range.End = std::max(range.Begin, range.End);
        }
        // Context and ours grow together, so an index into one is an index into the other;
        // OnCodeAction relies on this when it follows Fixes. A skipped diagnostic must therefore
        // enter neither.
        request.Context.push_back({code->get<std::string>(), range.Begin, range.End});
        ours.push_back(&diagnostic);
    }
}

}  // namespace

Server::Server(Send send, Log log)
    : dispatcher_(std::move(send), std::move(log)),
      projectLayers_([this](const std::string& fault) { TellUser(fault); }) {
    // shutdown and exit are the dispatcher's; a didSave changes nothing, since
    // the editor's text is what counts, so it goes unanswered like any
    // notification without a handler.
    static const RequestBinding requests[] = {
        {"initialize", &Server::OnInitialize},
        {"textDocument/hover", &Server::OnHover},
        {"textDocument/inlayHint", &Server::OnInlayHint},
        {"textDocument/codeAction", &Server::OnCodeAction},
        {"textDocument/formatting", &Server::OnFormatting},
        {"textDocument/rangeFormatting", &Server::OnRangeFormatting},
        {"textDocument/willSaveWaitUntil", &Server::OnWillSaveWaitUntil},
    };
    static const NotificationBinding notifications[] = {
        {"initialized", &Server::OnInitialized},
        {"textDocument/didOpen", &Server::OnDidOpen},
        {"textDocument/didChange", &Server::OnDidChange},
        {"textDocument/didClose", &Server::OnDidClose},
        {"workspace/didChangeConfiguration", &Server::OnDidChangeConfiguration},
    };
    // Each lambda copies the member pointer out of the table but holds the server by its address,
    // so the server must stay where it was built for as long as the dispatcher may call it.
    for (const RequestBinding& binding : requests)
        dispatcher_.OnRequest(binding.Method, [this, handler = binding.On](const Json& params) { return (this->*handler)(params); });
    for (const NotificationBinding& binding : notifications)
        dispatcher_.OnNotification(binding.Method, [this, handler = binding.On](const Json& params) { (this->*handler)(params); });
}

Json Server::OnInitialize(const Json& params) {
    if (!params.is_object()) throw InvalidParams("initialize needs its parameters");
    const Json capabilities = params.value("capabilities", Json::object());
    // Must come before the answer is built, since Capabilities tells the client which units were
    // chosen. From then on PositionsIn hands the same units to every conversion.
    encoding_ = ChosenEncoding(capabilities);
    // A client that lists no formats leaves markdown_ false and gets its hovers as plain text.
    if (const Json* formats = Path(capabilities, {"textDocument", "hover", "contentFormat"}); formats != nullptr && formats->is_array())
        markdown_ = std::find(formats->begin(), formats->end(), "markdown") != formats->end();
    // Only the JSON value true counts: a string "true" or the number 1 compares unequal and leaves
    // the flag false.
    if (const Json* configuration = Path(capabilities, {"workspace", "configuration"}))
        pullsConfiguration_ = *configuration == true;
    if (const Json* refresh = Path(capabilities, {"workspace", "inlayHint", "refreshSupport"}))
        refreshesInlayHints_ = *refresh == true;
    if (const Json* options = Path(params, {"initializationOptions"})) UseSettings(initializationOptions_, *options);
    return {{"capabilities", Capabilities(encoding_)}, {"serverInfo", {{"name", "vornelik-encode"}, {"version", VORNELIK_VERSION}}}};
}

void Server::OnInitialized(const Json&) {
    // Waits for this notification because the protocol bars a server from sending such a request
    // before it has answered initialize.
    if (pullsConfiguration_) PullConfiguration();
}

// Each place keeps its own layer, so that the client's configuration, which
// may come again and again (often as an empty object when the user has set
// nothing), never undoes what the initialization options said. An open
// document's analysis is made again when it is next asked for with the new
// settings.
void Server::UseSettings(SettingsLayer& place, const Json& object) {
    std::vector<std::string> problems;
    // The layer is replaced whole, not merged, so a key missing from the new object no longer
    // counts in this place.
    place = ReadSettingsLayer(object, problems);
    for (const std::string& problem : problems) dispatcher_.Note(problem);
    // Starts from the defaults each time, so that a dropped key falls back to the layer below.
    // With EscapeOnSave true in the initialization options, an empty configuration leaves it true,
    // and a configuration that says false makes it false.
    settings_ = Layered(Layered(Settings{}, initializationOptions_), configuration_);
}

void Server::PullConfiguration() {
    // One item is asked for, so its answer is the first element of the result, which is where
    // OnConfiguration looks. Until the answer comes, the present settings_ stay in use.
    dispatcher_.Call("workspace/configuration", {{"items", Json::array({{{"section", "vornelik"}}})}},
                     [this](const Json& result) { OnConfiguration(result); });
}

void Server::OnConfiguration(const Json& result) {
    if (!result.is_array() || result.empty() || !result[0].is_object()) return;  // nothing configured: keep what we have
    UseSettings(configuration_, result[0]);
    SettingsChanged();
}

void Server::OnDidChangeConfiguration(const Json& params) {
    const Json* section = Path(params, {"settings", "vornelik"});
    if (section != nullptr && section->is_object()) {
        UseSettings(configuration_, *section);
        SettingsChanged();
    } else if (pullsConfiguration_) {
        PullConfiguration();  // a client that is asked for its settings may send none here
    } else {
        // settings_ is unchanged here, but publishing again also looks at each document's project
        // file again.
        SettingsChanged();
    }
}

// Diagnostics are sent; the hints the editor shows it asked for, and keeps
// until the text changes unless told that they are stale.
void Server::SettingsChanged() {
    PublishAll();
    // The answer carries nothing of use, so its handler is empty; the editor asks for its hints
    // anew through OnInlayHint.
    if (refreshesInlayHints_) dispatcher_.Call("workspace/inlayHint/refresh", nullptr, [](const Json&) {});
}

void Server::OnDidOpen(const Json& params) {
    const Json& item = Field(params, "textDocument");
    const std::string uri = StringField(item, "uri");
    OpenDocument opened(StringField(item, "text"), item.value("version", Json()));
    // Counts on try_emplace leaving opened untouched when the uri is already there, so that a
    // repeated didOpen can still move it over the old document.
    const auto [at, added] = documents_.try_emplace(uri, std::move(opened));
    if (!added) at->second = std::move(opened);
    Publish(uri, at->second);
}

void Server::OnDidChange(const Json& params) {
    const std::string uri = UriOf(params);
    const auto found = documents_.find(uri);
    if (found == documents_.end()) throw InvalidParams(uri + " is not open");
    OpenDocument& document = found->second;
    const Json& changes = Field(params, "contentChanges");
    if (!changes.is_array()) throw InvalidParams("'contentChanges' must be an array");
    // The changes apply in order, and each range is counted in the text the one before it left, so
    // the positions are made anew inside the loop. With "ab", inserting "x" at character 0 gives
    // "xab", and a following range 1 to 2 then covers "a".
    for (const Json& change : changes) {
        std::string text = StringField(change, "text");
        if (change.contains("range")) {
            const ByteRange bytes = PositionsIn(document).RangeOf(RangeField(change, "range"));
            document.Replace(bytes.Begin, bytes.End, text);
        } else {
            document.ReplaceAll(std::move(text));
        }
    }
    // Set once all changes are in and before Publish, which sends the version along with the
    // diagnostics. ReadContext later compares it with the version a diagnostic brings back.
    document.SetVersion(Field(params, "textDocument").value("version", Json()));
    Publish(uri, document);
}

void Server::OnDidClose(const Json& params) {
    const std::string uri = UriOf(params);
    documents_.erase(uri);
    // The empty list clears what the editor still shows for the document. It is sent even if the
    // uri was not open, as erasing an absent key does nothing.
    dispatcher_.Post(NotificationMessage("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}}));
}

OpenDocument* Server::Find(const Json& params) {
    const auto found = documents_.find(UriOf(params));
    // Null means the document is not open. The requests answer that with null or an empty list,
    // whereas OnDidChange, which does its own lookup, reports an error.
    return found == documents_.end() ? nullptr : &found->second;
}

// A project file may change at any time, so every publication looks again
// (a few calls to stat when nothing changed).
void Server::Publish(const std::string& uri, OpenDocument& document) {
    // Has to come before Analysis, so that the diagnostics follow the project file as it is now.
    // The request handlers do not search for the file; they work with the layer set here.
    document.SetProjectLayer(projectLayers_.For(uri));
    const ScriptAnalysis& analysis = document.Analysis(settings_);
    dispatcher_.PostText(DiagnosticsMessage(uri, document.Version(), analysis.Diagnostics, PositionsIn(document)));
}

// Shown in the editor, not only in a log the user may never open.
void Server::TellUser(const std::string& message) {
    dispatcher_.Note(message);
    dispatcher_.Post(NotificationMessage("window/showMessage", {{"type", 1 /* error */}, {"message", "vornelik: " + message}}));
}

void Server::PublishAll() {
    for (auto& [uri, document] : documents_) Publish(uri, document);
}

Json Server::OnHover(const Json& params) {
    const Position position = PositionField(params, "position");
    OpenDocument* document = Find(params);
    if (document == nullptr) return nullptr;
    const ProtocolPositions positions = PositionsIn(*document);
    const std::optional<HoverText> hover = HoverAt(document->Analysis(settings_), document->Text(), positions.OffsetOf(position));
    if (!hover) return nullptr;
    // The kind and the text hang on the same flag and must agree, or the editor would show
    // markdown signs as plain text.
    return {{"contents", {{"kind", markdown_ ? "markdown" : "plaintext"}, {"value", markdown_ ? HoverMarkdown(*hover) : HoverPlainText(*hover)}}},
            {"range", positions.RangeJson(hover->Begin, hover->End)}};
}

Json Server::OnInlayHint(const Json& params) {
    const PositionRange asked = RangeField(params, "range");
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    const ProtocolPositions positions = PositionsIn(*document);
    Json hints = Json::array();
    for (const InlayHint& hint : InlayHints(document->Analysis(settings_), document->Text(), positions.RangeOf(asked)))
        hints.push_back({{"position", positions.PositionJson(hint.At)}, {"label", hint.Label}, {"paddingLeft", true}});
    return hints;
}

Json Server::OnCodeAction(const Json& params) {
    const PositionRange asked = RangeField(params, "range");
    const Json& context = Field(params, "context");
    const Json& diagnostics = Field(context, "diagnostics");
    if (!diagnostics.is_array()) throw InvalidParams("'diagnostics' must be an array");
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    const ProtocolPositions positions = PositionsIn(*document);
    ActionRequest request;
    request.Range = positions.RangeOf(asked);
    std::vector<const Json*> ours;
    ReadContext(diagnostics, *document, positions, request, ours);
    if (const Json* only = Path(context, {"only"}); only != nullptr && only->is_array()) {
        // Entries that are not strings are passed over. Without an "only" array, request.Only
        // stays empty.
        for (const Json& kind : *only)
            if (kind.is_string()) request.Only.push_back(kind.get<std::string>());
    }
    const std::string uri = UriOf(params);
    Json actions = Json::array();
    for (const CodeAction& action : CodeActions(document->Analysis(settings_), document->Text(), request)) {
        Json item = {{"title", action.Title}, {"kind", action.Kind}, {"edit", {{"changes", {{uri, positions.EditsJson(action.Edits)}}}}}};
        if (action.Preferred) item["isPreferred"] = true;
        // Fixes is an index into ours, and the client gets back its own diagnostic just as it sent
        // it. The pointers lead into params, which outlives this loop.
        if (action.Fixes) item["diagnostics"] = Json::array({*ours[*action.Fixes]});
        actions.push_back(std::move(item));
    }
    return actions;
}

Json Server::OnFormatting(const Json& params) {
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    return PositionsIn(*document).EditsJson(EscapeEdits(document->Analysis(settings_), document->Text()));
}

Json Server::OnRangeFormatting(const Json& params) {
    const PositionRange asked = RangeField(params, "range");
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    const ProtocolPositions positions = PositionsIn(*document);
    // The same edits as OnFormatting asks for, but with the asked range, converted to bytes,
    // handed to EscapeEdits as well.
    return positions.EditsJson(EscapeEdits(document->Analysis(settings_), document->Text(), positions.RangeOf(asked)));
}

Json Server::OnWillSaveWaitUntil(const Json& params) {
    OpenDocument* document = Find(params);
    // With the setting off, the save goes ahead with no edits; with it on, the whole document is
    // escaped as by OnFormatting.
    if (document == nullptr || !settings_.EscapeOnSave) return Json::array();
    return PositionsIn(*document).EditsJson(EscapeEdits(document->Analysis(settings_), document->Text()));
}

}  // namespace lsp
