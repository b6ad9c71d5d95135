// JsonRpc: the kinds of JSON-RPC 2.0 message, the error codes the protocol uses, and the messages the server sends.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace lsp {

using Json = nlohmann::json;

namespace ErrorCode {
inline constexpr int ParseError = -32700;
inline constexpr int InvalidRequest = -32600;
inline constexpr int MethodNotFound = -32601;
inline constexpr int InvalidParams = -32602;
inline constexpr int InternalError = -32603;
inline constexpr int ServerNotInitialized = -32002;
}  // namespace ErrorCode

// A request that cannot be answered with a result; the code goes back to the client.
class RequestError : public std::runtime_error {
public:
    RequestError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
    int Code;
};

// Parameters that lack a field or hold the wrong type: -32602.
class InvalidParams : public RequestError {
public:
    explicit InvalidParams(const std::string& message) : RequestError(ErrorCode::InvalidParams, message) {}
};

enum class MessageKind { Request, Notification, Response, Invalid };

// What a parsed body is. An id must be an integer or a string; anything else
// makes the message invalid, and its error then goes to id null.
MessageKind KindOf(const Json& message);

Json ResultMessage(const Json& id, Json result);
Json ErrorMessage(const Json& id, int code, const std::string& message);
Json NotificationMessage(const char* method, Json params);
Json RequestMessage(const Json& id, const char* method, Json params);

// The body as UTF-8 JSON, whatever bytes a string in it holds: one that is not
// valid UTF-8 is sent with U+FFFD in place of the bad bytes, never broken.
std::string Serialise(const Json& message);

}  // namespace lsp
