// Dispatcher: JSON-RPC messages bound to handlers by method name, the lifecycle, and faults as JSON-RPC errors.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lsp/JsonRpc.h"

namespace lsp {

// Knows nothing of what the methods do. A handler reads its parameters and
// throws RequestError (InvalidParams naming the field) where it cannot
// answer; anything else it throws is a fault of ours, -32603 to the client.
class Dispatcher {
public:
    using Send = std::function<void(const std::string& body)>;
    using Log = std::function<void(const std::string& line)>;
    using RequestHandler = std::function<Json(const Json& params)>;
    using NotificationHandler = std::function<void(const Json& params)>;
    using ResultHandler = std::function<void(const Json& result)>;

    Dispatcher(Send send, Log log) : send_(std::move(send)), log_(std::move(log)) {}

    // initialize is bound like any request; the server runs once it has
    // answered. shutdown and exit are the dispatcher's own.
    void OnRequest(std::string_view method, RequestHandler handler);
    void OnNotification(std::string_view method, NotificationHandler handler);

    // One message's body, as the framing cut it out.
    void Receive(std::string_view body);
    // A fault of the framing, which the client hears of as a parse error.
    void FramingFault(const std::string& reason);

    // A request to the client; its result goes to the handler, an error to the log.
    void Call(const char* method, Json params, ResultHandler onResult);
    void Post(const Json& message);
    // A message already written as JSON text.
    void PostText(const std::string& body) { send_(body); }
    // A line for the log, for a person: what the client is not told.
    void Note(const std::string& line) const { log_(line); }

    // After exit: the process ends with ExitStatus (0 only after shutdown).
    bool Ended() const { return ended_; }
    int ExitStatus() const { return state_ == State::ShutDown ? 0 : 1; }

private:
    enum class State { Uninitialised, Running, ShutDown };
    struct PendingCall {
        std::string Method;
        ResultHandler OnResult;
    };

    void Dispatch(const Json& message);
    void Request(const Json& id, const std::string& method, const Json& params);
    void Notification(const std::string& method, const Json& params);
    void Response(const Json& message);

    Send send_;
    Log log_;
    std::map<std::string, RequestHandler, std::less<>> requests_;
    std::map<std::string, NotificationHandler, std::less<>> notifications_;
    State state_ = State::Uninitialised;
    bool ended_ = false;
    long long nextId_ = 1;
    std::map<long long, PendingCall> calls_;  // sent and not yet answered
};

}  // namespace lsp
