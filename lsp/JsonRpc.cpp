/*
 * Sorts a parsed JSON value into a JSON-RPC kind, builds the objects for outgoing messages and
 * writes them as text. Dispatcher::Dispatch relies on the sorting when it indexes id and method
 * without checking them again.
 */
#include "lsp/JsonRpc.h"

namespace lsp {

MessageKind KindOf(const Json& message) {
    if (!message.is_object()) return MessageKind::Invalid;
    const auto version = message.find("jsonrpc");
    if (version == message.end() || *version != "2.0") return MessageKind::Invalid;
    const auto id = message.find("id");
    // A null id passes here because an error response may carry one; together with a method it is
    // refused below.
    if (id != message.end() && !id->is_number_integer() && !id->is_string() && !id->is_null())
        return MessageKind::Invalid;
    const auto method = message.find("method");
    if (method != message.end()) {
        if (!method->is_string()) return MessageKind::Invalid;
        if (id == message.end()) return MessageKind::Notification;
        return id->is_null() ? MessageKind::Invalid : MessageKind::Request;
    }
    // Reached only without a method, so {"id":1,"method":"x","result":0} counts as a request.
    if (id != message.end() && (message.contains("result") || message.contains("error"))) return MessageKind::Response;
    return MessageKind::Invalid;
}

Json ResultMessage(const Json& id, Json result) {
    // A null result is still written as a member, as in the answer to shutdown.
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorMessage(const Json& id, int code, const std::string& message) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json NotificationMessage(const char* method, Json params) {
    return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

Json RequestMessage(const Json& id, const char* method, Json params) {
    Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    // A request that takes none (a refresh) has no params: JSON-RPC allows an object or an array there, not null.
    if (!params.is_null()) message["params"] = std::move(params);
    return message;
}

std::string Serialise(const Json& message) {
    // The default error handler would throw on invalid UTF-8; -1 means no line breaks or
    // indentation.
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lsp
