#include "lsp/Dispatcher.h"

#include "lsp/Params.h"

namespace lsp {

namespace {

// Not copied: a copy of a value nested a hundred thousand deep recurses that deep.
const Json& ParamsOf(const Json& message) {
    static const Json none;
    const auto params = message.find("params");
    return params == message.end() ? none : *params;
}

std::string Described(const Json& value) { return value.is_string() ? value.get<std::string>() : value.type_name(); }

}  // namespace

void Dispatcher::OnRequest(std::string_view method, RequestHandler handler) { requests_.emplace(method, std::move(handler)); }

void Dispatcher::OnNotification(std::string_view method, NotificationHandler handler) {
    notifications_.emplace(method, std::move(handler));
}

void Dispatcher::Post(const Json& message) { send_(Serialise(message)); }

void Dispatcher::Call(const char* method, Json params, ResultHandler onResult) {
    const long long id = nextId_++;
    calls_.emplace(id, PendingCall{method, std::move(onResult)});
    Post(RequestMessage(id, method, std::move(params)));
}

void Dispatcher::FramingFault(const std::string& reason) {
    log_("framing: " + reason);
    Post(ErrorMessage(nullptr, ErrorCode::ParseError, "Parse error: " + reason));
}

void Dispatcher::Receive(std::string_view body) {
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

void Dispatcher::Dispatch(const Json& message) {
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

void Dispatcher::Request(const Json& id, const std::string& method, const Json& params) {
    if (state_ == State::Uninitialised && method != "initialize") {
        Post(ErrorMessage(id, ErrorCode::ServerNotInitialized, "the server is not initialized yet"));
        return;
    }
    if (state_ == State::ShutDown) {
        Post(ErrorMessage(id, ErrorCode::InvalidRequest, "the server has been shut down; only exit is left"));
        return;
    }
    if (method == "shutdown") {
        state_ = State::ShutDown;
        Post(ResultMessage(id, nullptr));
        return;
    }
    const auto handler = requests_.find(method);
    if (handler == requests_.end()) {
        Post(ErrorMessage(id, ErrorCode::MethodNotFound, "no method " + method));
        return;
    }
    try {
        if (method == "initialize" && state_ != State::Uninitialised)
            throw RequestError(ErrorCode::InvalidRequest, "initialize was already sent");
        Json result = handler->second(params);
        if (method == "initialize") state_ = State::Running;
        Post(ResultMessage(id, std::move(result)));
    } catch (const RequestError& e) {
        Post(ErrorMessage(id, e.Code, e.what()));
    } catch (const std::exception& e) {  // parameters are checked field by field, so anything else is our fault
        log_(method + ": " + e.what());
        Post(ErrorMessage(id, ErrorCode::InternalError, e.what()));
    }
}

// Notifications are never answered; a bad one is only logged. Before
// initialize and after shutdown, only exit counts.
void Dispatcher::Notification(const std::string& method, const Json& params) {
    if (method == "exit") {
        ended_ = true;
        return;
    }
    if (state_ != State::Running) return;
    const auto handler = notifications_.find(method);
    if (handler == notifications_.end()) return;  // $/cancelRequest, $/setTrace, didSave and what we do not know
    try {
        handler->second(params);
    } catch (const std::exception& e) {
        log_(method + ": " + e.what());
    }
}

void Dispatcher::Response(const Json& message) {
    const Json& id = message["id"];
    if (!id.is_number_integer()) return;
    const auto call = calls_.find(id.get<long long>());
    if (call == calls_.end()) return;
    const PendingCall answered = std::move(call->second);
    calls_.erase(call);
    if (message.contains("error")) {
        const Json* reason = Path(message, {"error", "message"});
        log_(answered.Method + " failed: " + (reason != nullptr ? Described(*reason) : std::string("no reason given")));
        return;
    }
    answered.OnResult(message["result"]);
}

}  // namespace lsp
