#include "lsp/Server.h"

#include <algorithm>

#include "lsp/CodeActions.h"
#include "lsp/Hover.h"
#include "lsp/InlayHints.h"
#include "lsp/JsonText.h"

namespace lsp {

namespace {

constexpr const char* Source = "vornelik";

// The parameters' parts, or -32602 naming what is missing.
const Json& Field(const Json& object, const char* name) {
    if (!object.is_object()) throw InvalidParams(std::string("expected an object with '") + name + "'");
    const auto field = object.find(name);
    if (field == object.end()) throw InvalidParams(std::string("missing '") + name + "'");
    return *field;
}

std::string StringField(const Json& object, const char* name) {
    const Json& field = Field(object, name);
    if (!field.is_string()) throw InvalidParams(std::string("'") + name + "' must be a string");
    return field.get<std::string>();
}

std::size_t UnsignedField(const Json& object, const char* name) {
    const Json& field = Field(object, name);
    if (!field.is_number_unsigned()) throw InvalidParams(std::string("'") + name + "' must be a number from 0");
    return field.get<std::size_t>();
}

std::string UriOf(const Json& params) { return StringField(Field(params, "textDocument"), "uri"); }

Position PositionField(const Json& object, const char* name) {
    const Json& position = Field(object, name);
    return {UnsignedField(position, "line"), UnsignedField(position, "character")};
}

// Read before the document is looked up, so that bad parameters are told as
// such even for a document that is not open.
PositionRange RangeField(const Json& object, const char* name) {
    const Json& range = Field(object, name);
    return {PositionField(range, "start"), PositionField(range, "end")};
}

const Json* Path(const Json& object, std::initializer_list<const char*> names) {
    const Json* at = &object;
    for (const char* name : names) {
        if (!at->is_object()) return nullptr;
        const auto next = at->find(name);
        if (next == at->end()) return nullptr;
        at = &*next;
    }
    return at;
}

const char* EncodingName(PositionEncoding encoding) {
    switch (encoding) {
    case PositionEncoding::Utf8: return "utf-8";
    case PositionEncoding::Utf16: return "utf-16";
    case PositionEncoding::Utf32: return "utf-32";
    }
    return "utf-16";
}

// The client's first choice among those it offers; UTF-16 when it offers none.
PositionEncoding ChosenEncoding(const Json& capabilities) {
    const Json* offered = Path(capabilities, {"general", "positionEncodings"});
    if (offered == nullptr || !offered->is_array()) return PositionEncoding::Utf16;
    for (const Json& name : *offered) {
        if (name == "utf-8") return PositionEncoding::Utf8;
        if (name == "utf-16") return PositionEncoding::Utf16;
        if (name == "utf-32") return PositionEncoding::Utf32;
    }
    return PositionEncoding::Utf16;
}

Json Capabilities(PositionEncoding encoding) {
    Json kinds = Json::array();
    for (std::string_view kind : {ActionKind::QuickFix, ActionKind::Escape, ActionKind::Decode, ActionKind::FixAll, ActionKind::DecodeAll})
        kinds.push_back(kind);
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

// Not copied: a copy of a value nested a hundred thousand deep recurses that deep.
const Json& ParamsOf(const Json& message) {
    static const Json none;
    const auto params = message.find("params");
    return params == message.end() ? none : *params;
}

std::string Described(const Json& value) { return value.is_string() ? value.get<std::string>() : value.type_name(); }

}  // namespace

const std::unordered_map<std::string_view, Server::RequestHandler> Server::Requests = {
    {"initialize", &Server::Initialize},
    {"shutdown", &Server::Shutdown},
    {"textDocument/hover", &Server::Hover},
    {"textDocument/inlayHint", &Server::InlayHint},
    {"textDocument/codeAction", &Server::CodeAction},
    {"textDocument/formatting", &Server::Formatting},
    {"textDocument/rangeFormatting", &Server::RangeFormatting},
    {"textDocument/willSaveWaitUntil", &Server::WillSaveWaitUntil},
};

const std::unordered_map<std::string_view, Server::NotificationHandler> Server::Notifications = {
    {"initialized", &Server::Initialized},
    {"textDocument/didOpen", &Server::DidOpen},
    {"textDocument/didChange", &Server::DidChange},
    {"textDocument/didClose", &Server::DidClose},
    {"textDocument/didSave", &Server::DidSave},
    {"workspace/didChangeConfiguration", &Server::DidChangeConfiguration},
};

Server::Server(Send send, Log log) : send_(std::move(send)), log_(std::move(log)) {}

void Server::Post(const Json& message) { send_(Serialise(message)); }

void Server::FramingFault(const std::string& reason) {
    log_("framing: " + reason);
    Post(ErrorMessage(nullptr, ErrorCode::ParseError, "Parse error: " + reason));
}

void Server::Receive(std::string_view body) {
    if (ended_) return;
    Json message;
    // The parser refuses some valid-looking JSON for reasons other than its
    // syntax (a number past a double's range is out_of_range, not parse_error);
    // to the client every refusal is the same parse error.
    try {
        message = Json::parse(body);
    } catch (const Json::exception& e) {
        log_(std::string("not JSON: ") + e.what());
        Post(ErrorMessage(nullptr, ErrorCode::ParseError, std::string("Parse error: ") + e.what()));
        return;
    }
    // Only exit or the end of input may end the server: a fault of ours in
    // one message is logged, and the next message is read as usual.
    try {
        Dispatch(message);
    } catch (const std::exception& e) {
        log_(std::string("message dropped: ") + e.what());
    }
}

void Server::Dispatch(const Json& message) {
    switch (KindOf(message)) {
    case MessageKind::Request:
        Request(message["id"], message["method"].get<std::string>(), ParamsOf(message));
        break;
    case MessageKind::Notification:
        Notification(message["method"].get<std::string>(), ParamsOf(message));
        break;
    case MessageKind::Response:
        Response(message);
        break;
    case MessageKind::Invalid: {
        const Json* id = Path(message, {"id"});
        const bool usable = id != nullptr && (id->is_number_integer() || id->is_string());
        Post(ErrorMessage(usable ? *id : Json(), ErrorCode::InvalidRequest, "Invalid request: not a JSON-RPC 2.0 message"));
        break;
    }
    }
}

void Server::Request(const Json& id, const std::string& method, const Json& params) {
    if (state_ == State::Uninitialised && method != "initialize") {
        Post(ErrorMessage(id, ErrorCode::ServerNotInitialized, "the server is not initialized yet"));
        return;
    }
    if (state_ == State::ShutDown) {
        Post(ErrorMessage(id, ErrorCode::InvalidRequest, "the server has been shut down; only exit is left"));
        return;
    }
    const auto handler = Requests.find(method);
    if (handler == Requests.end()) {
        Post(ErrorMessage(id, ErrorCode::MethodNotFound, "no method " + method));
        return;
    }
    try {
        Post(ResultMessage(id, (this->*handler->second)(params)));
    } catch (const RequestError& e) {
        Post(ErrorMessage(id, e.Code, e.what()));
    } catch (const std::exception& e) {  // parameters are checked field by field, so anything else is our fault
        log_(method + ": " + e.what());
        Post(ErrorMessage(id, ErrorCode::InternalError, e.what()));
    }
}

// Notifications are never answered; a bad one is only logged. Before
// initialize and after shutdown, only exit counts.
void Server::Notification(const std::string& method, const Json& params) {
    if (method == "exit") {
        ended_ = true;
        return;
    }
    if (state_ != State::Running) return;
    const auto handler = Notifications.find(method);
    if (handler == Notifications.end()) return;  // $/cancelRequest, $/setTrace and what we do not know
    try {
        (this->*handler->second)(params);
    } catch (const std::exception& e) {
        log_(method + ": " + e.what());
    }
}

void Server::Response(const Json& message) {
    const Json& id = message["id"];
    if (!id.is_number_integer() || configurationRequests_.erase(id.get<long long>()) == 0) return;
    if (message.contains("error")) {
        const Json* reason = Path(message, {"error", "message"});
        log_("workspace/configuration failed: " + (reason != nullptr ? Described(*reason) : std::string("no reason given")));
        return;
    }
    const Json& result = message["result"];
    if (!result.is_array() || result.empty() || !result[0].is_object()) return;  // nothing configured: keep what we have
    UseSettings(configuration_, result[0]);
    PublishAll();
}

Json Server::Initialize(const Json& params) {
    if (state_ != State::Uninitialised) throw RequestError(ErrorCode::InvalidRequest, "initialize was already sent");
    if (!params.is_object()) throw InvalidParams("initialize needs its parameters");
    const Json capabilities = params.value("capabilities", Json::object());
    encoding_ = ChosenEncoding(capabilities);
    if (const Json* formats = Path(capabilities, {"textDocument", "hover", "contentFormat"}); formats != nullptr && formats->is_array())
        markdown_ = std::find(formats->begin(), formats->end(), "markdown") != formats->end();
    if (const Json* configuration = Path(capabilities, {"workspace", "configuration"}))
        pullsConfiguration_ = *configuration == true;
    if (const Json* options = Path(params, {"initializationOptions"})) UseSettings(initializationOptions_, *options);
    state_ = State::Running;
    return {{"capabilities", Capabilities(encoding_)}, {"serverInfo", {{"name", "vornelik-encode"}, {"version", VORNELIK_VERSION}}}};
}

Json Server::Shutdown(const Json&) {
    state_ = State::ShutDown;
    return nullptr;
}

void Server::Initialized(const Json&) {
    if (pullsConfiguration_) PullConfiguration();
}

// Each place keeps its own layer, so that the client's configuration, which
// may come again and again (often as an empty object when the user has set
// nothing), never undoes what the initialization options said.
void Server::UseSettings(SettingsLayer& place, const Json& object) {
    std::vector<std::string> problems;
    place = ReadSettingsLayer(object, problems);
    for (const std::string& problem : problems) log_(problem);
    settings_ = Layered(Layered(Settings{}, initializationOptions_), configuration_);
    for (auto& [uri, document] : documents_) document.Analysis.reset();
}

void Server::PullConfiguration() {
    const long long id = nextId_++;
    configurationRequests_.insert(id);
    Post(RequestMessage(id, "workspace/configuration", {{"items", Json::array({{{"section", "vornelik"}}})}}));
}

void Server::DidChangeConfiguration(const Json& params) {
    const Json* section = Path(params, {"settings", "vornelik"});
    if (section != nullptr && section->is_object()) {
        UseSettings(configuration_, *section);
        PublishAll();
    } else if (pullsConfiguration_) {
        PullConfiguration();  // a client that is asked for its settings may send none here
    } else {
        PublishAll();
    }
}

void Server::DidOpen(const Json& params) {
    const Json& item = Field(params, "textDocument");
    const std::string uri = StringField(item, "uri");
    OpenDocument& document = documents_[uri] = OpenDocument{TextDocument(StringField(item, "text")), item.value("version", Json()), {}};
    Publish(uri, document);
}

void Server::DidChange(const Json& params) {
    const std::string uri = UriOf(params);
    const auto found = documents_.find(uri);
    if (found == documents_.end()) throw InvalidParams(uri + " is not open");
    OpenDocument& document = found->second;
    const Json& changes = Field(params, "contentChanges");
    if (!changes.is_array()) throw InvalidParams("'contentChanges' must be an array");
    for (const Json& change : changes) {
        std::string text = StringField(change, "text");
        if (change.contains("range")) {
            const ByteRange bytes = RangeOf(document.Document, RangeField(change, "range"));
            document.Document.Replace(bytes.Begin, bytes.End, text);
        } else {
            document.Document = TextDocument(std::move(text));
        }
    }
    document.Version = Field(params, "textDocument").value("version", Json());
    document.Analysis.reset();
    Publish(uri, document);
}

void Server::DidClose(const Json& params) {
    const std::string uri = UriOf(params);
    documents_.erase(uri);
    Post(NotificationMessage("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}}));
}

void Server::DidSave(const Json&) {}  // the editor's text is what counts, and it has not changed

Server::OpenDocument* Server::Find(const Json& params) {
    const auto found = documents_.find(UriOf(params));
    return found == documents_.end() ? nullptr : &found->second;
}

const ScriptAnalysis& Server::AnalysisOf(OpenDocument& document) {
    if (!document.Analysis) document.Analysis = AnalyseScript(document.Document.Text(), settings_);
    return *document.Analysis;
}

// Written straight as text: a script can have tens of thousands of
// diagnostics, and building them as JSON values first costs more than the
// analysis.
void Server::Publish(const std::string& uri, OpenDocument& document) {
    const ScriptAnalysis& analysis = AnalysisOf(document);
    const bool versioned = document.Version.is_number_integer();
    const std::string version = versioned ? document.Version.dump() : std::string();
    std::string body = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
    AppendJsonString(body, uri);
    if (versioned) body += R"(,"version":)" + version;
    body += R"(,"diagnostics":[)";
    const auto position = [&](std::size_t offset) {
        const Position at = document.Document.PositionOf(offset, encoding_);
        body += R"({"line":)";
        AppendJsonNumber(body, at.Line);
        body += R"(,"character":)";
        AppendJsonNumber(body, at.Character);
        body += '}';
    };
    for (std::size_t i = 0; i < analysis.Diagnostics.size(); ++i) {
        const Diagnostic& diagnostic = analysis.Diagnostics[i];
        body += i == 0 ? R"({"range":{"start":)" : R"(,{"range":{"start":)";
        position(diagnostic.Begin);
        body += R"(,"end":)";
        position(diagnostic.End);
        body += R"(},"severity":)";
        AppendJsonNumber(body, static_cast<std::size_t>(diagnostic.Level));
        body += R"(,"code":)";
        AppendJsonString(body, diagnostic.Code);
        body += R"(,"source":)";
        AppendJsonString(body, Source);
        body += R"(,"message":)";
        AppendJsonString(body, diagnostic.Message);
        // The data names the place in bytes, which a client sends back untouched.
        body += R"(,"data":{"offset":)";
        AppendJsonNumber(body, diagnostic.Begin);
        if (versioned) body += R"(,"version":)" + version;
        body += "}}";
    }
    body += "]}}";
    send_(body);
}

void Server::PublishAll() {
    for (auto& [uri, document] : documents_) Publish(uri, document);
}

Json Server::Hover(const Json& params) {
    const Position position = PositionField(params, "position");
    OpenDocument* document = Find(params);
    if (document == nullptr) return nullptr;
    const std::size_t offset = document->Document.OffsetOf(position, encoding_);
    const std::optional<HoverText> hover = HoverAt(AnalysisOf(*document), document->Document.Text(), offset, settings_.Strings);
    if (!hover) return nullptr;
    return {{"contents", {{"kind", markdown_ ? "markdown" : "plaintext"}, {"value", markdown_ ? HoverMarkdown(*hover) : HoverPlainText(*hover)}}},
            {"range", RangeJson(document->Document, hover->Begin, hover->End)}};
}

Json Server::InlayHint(const Json& params) {
    const PositionRange asked = RangeField(params, "range");
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    const ByteRange range = RangeOf(document->Document, asked);
    Json hints = Json::array();
    for (const struct InlayHint& hint : InlayHints(AnalysisOf(*document), document->Document.Text(), range, settings_.Strings)) {
        const Position at = document->Document.PositionOf(hint.At, encoding_);
        hints.push_back({{"position", {{"line", at.Line}, {"character", at.Character}}}, {"label", hint.Label}, {"paddingLeft", true}});
    }
    return hints;
}

Json Server::CodeAction(const Json& params) {
    const PositionRange asked = RangeField(params, "range");
    const Json& context = Field(params, "context");
    const Json& diagnostics = Field(context, "diagnostics");
    if (!diagnostics.is_array()) throw InvalidParams("'diagnostics' must be an array");
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    ActionRequest request;
    request.Range = RangeOf(document->Document, asked);
    std::vector<const Json*> ours;  // the context's diagnostics that the request's actions may name
    for (const Json& diagnostic : diagnostics) {
        const Json* code = Path(diagnostic, {"code"});
        const Json* source = Path(diagnostic, {"source"});
        if (code == nullptr || !code->is_string() || (source != nullptr && *source != Source)) continue;
        ByteRange range = RangeOf(document->Document, RangeField(diagnostic, "range"));
        // Some clients send a diagnostic back with its columns counted their own way (Neovim 0.7
        // in bytes); the data we gave it comes back as it was, and names the place exactly.
        const Json* offset = Path(diagnostic, {"data", "offset"});
        const Json* version = Path(diagnostic, {"data", "version"});
        if (offset != nullptr && offset->is_number_unsigned() && (version == nullptr || *version == document->Version)) {
            range.Begin = std::min(offset->get<std::size_t>(), document->Document.Text().size());
            range.End = std::max(range.Begin, range.End);
        }
        request.Context.push_back({code->get<std::string>(), range.Begin, range.End});
        ours.push_back(&diagnostic);
    }
    if (const Json* only = Path(context, {"only"}); only != nullptr && only->is_array()) {
        for (const Json& kind : *only)
            if (kind.is_string()) request.Only.push_back(kind.get<std::string>());
    }
    const std::string uri = UriOf(params);
    Json actions = Json::array();
    for (const struct CodeAction& action : CodeActions(AnalysisOf(*document), document->Document.Text(), request)) {
        Json item = {{"title", action.Title},
                     {"kind", action.Kind},
                     {"edit", {{"changes", {{uri, EditsJson(document->Document, action.Edits)}}}}}};
        if (action.Preferred) item["isPreferred"] = true;
        if (action.Fixes) item["diagnostics"] = Json::array({*ours[*action.Fixes]});
        actions.push_back(std::move(item));
    }
    return actions;
}

Json Server::Formatting(const Json& params) {
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    return EditsJson(document->Document, EscapeEdits(AnalysisOf(*document), document->Document.Text()));
}

Json Server::RangeFormatting(const Json& params) {
    const PositionRange asked = RangeField(params, "range");
    OpenDocument* document = Find(params);
    if (document == nullptr) return Json::array();
    const ByteRange range = RangeOf(document->Document, asked);
    return EditsJson(document->Document, EscapeEdits(AnalysisOf(*document), document->Document.Text(), range));
}

Json Server::WillSaveWaitUntil(const Json& params) {
    OpenDocument* document = Find(params);
    if (document == nullptr || !settings_.EscapeOnSave) return Json::array();
    return EditsJson(document->Document, EscapeEdits(AnalysisOf(*document), document->Document.Text()));
}

Json Server::RangeJson(const TextDocument& document, std::size_t begin, std::size_t end) const {
    const Position start = document.PositionOf(begin, encoding_);
    const Position stop = document.PositionOf(end, encoding_);
    return {{"start", {{"line", start.Line}, {"character", start.Character}}}, {"end", {{"line", stop.Line}, {"character", stop.Character}}}};
}

Json Server::EditsJson(const TextDocument& document, const std::vector<TextEdit>& edits) const {
    Json list = Json::array();
    for (const TextEdit& edit : edits) list.push_back({{"range", RangeJson(document, edit.Begin, edit.End)}, {"newText", edit.NewText}});
    return list;
}

ByteRange Server::RangeOf(const TextDocument& document, const PositionRange& range) const {
    const std::size_t begin = document.OffsetOf(range.Start, encoding_);
    const std::size_t end = document.OffsetOf(range.End, encoding_);
    if (end < begin) throw InvalidParams("a range that ends before it starts");
    return {begin, end};
}

}  // namespace lsp
