// The dispatcher alone, with handlers of the test's own: what each kind of fault becomes, and answers to our requests.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lsp/Dispatcher.h"
#include "lsp/Params.h"

namespace {

using lsp::Json;

// A dispatcher whose two outlets append to vectors, so a test can look at what was sent and
// logged. Both callbacks hold the bench's own address, so a bench must stay where it was built: a
// copy's dispatcher would still write into the first one. The vectors stand before the dispatcher
// so that they are built before it and outlive it.
struct Bench {
    std::vector<Json> Sent;
    std::vector<std::string> Logged;
    lsp::Dispatcher Dispatcher{[this](const std::string& body) { Sent.push_back(Json::parse(body)); },
                               [this](const std::string& line) { Logged.push_back(line); }};

    // Sends one request with the fixed id 7 and takes the last message sent as its answer. That
    // holds only while the answer goes out inside Receive; a handler that sent something else
    // afterwards would be mistaken for it.
    Json Ask(const std::string& method, const Json& params = Json::object()) {
        Dispatcher.Receive(Json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", method}, {"params", params}}.dump());
        return Sent.back();
    }
};

TEST(Dispatcher, FaultsBecomeProtocolErrors) {
    Bench bench;
    bench.Dispatcher.OnRequest("initialize", [](const Json&) { return Json::object(); });
    bench.Dispatcher.OnRequest("fine", [](const Json& params) { return Json{{"got", lsp::StringField(params, "name")}}; });
    // The return type is spelled out because a body that only throws would be deduced as void.
    bench.Dispatcher.OnRequest("ours", [](const Json&) -> Json { throw std::logic_error("a fault of ours"); });
    // A JSON type error the handler did not check for is ours too, not the client's.
    bench.Dispatcher.OnRequest("json", [](const Json&) { return Json(Json("text").get<int>()); });
    // In the protocol initialize comes before any other request, and a server answers earlier ones
    // with an error, so the rows start after it.
    bench.Ask("initialize");
    struct Row {
        const char* name;
        std::string method;
        Json params;
        int code;                 // 0: a result
        std::string messageHas;  // in the error's message
    };
    // In JSON-RPC -32602 means invalid params, the client's fault, and -32603 an internal error,
    // the server's own. The last two rows keep a handler's exception on the server's side, with
    // its text in the message.
    const Row rows[] = {
        {"a result", "fine", {{"name", "x"}}, 0, ""},
        {"a missing field is named", "fine", Json::object(), -32602, "'name'"},
        {"a field of the wrong type is named", "fine", {{"name", 1}}, -32602, "'name' must be a string"},
        {"a fault of ours", "ours", Json::object(), -32603, "a fault of ours"},
        {"a JSON fault of ours", "json", Json::object(), -32603, "type must be number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Json answer = bench.Ask(row.method, row.params);
        EXPECT_EQ(answer["id"], 7);
        if (row.code == 0) {
            EXPECT_EQ(answer["result"], Json({{"got", "x"}}));
        } else {
            EXPECT_EQ(answer["error"]["code"], row.code);
            EXPECT_NE(answer["error"]["message"].get<std::string>().find(row.messageHas), std::string::npos) << answer;
        }
    }
}

TEST(Dispatcher, AnswersToOurRequestsGoToTheirHandlers) {
    Bench bench;
    bench.Dispatcher.OnRequest("initialize", [](const Json&) { return Json::object(); });
    bench.Ask("initialize");
    std::vector<Json> results;
    // Both calls use one method and push into one vector, so only the ids can tell their answers
    // apart.
    bench.Dispatcher.Call("workspace/configuration", Json::object(), [&](const Json& result) { results.push_back(result); });
    const Json first = bench.Sent.back();
    bench.Dispatcher.Call("workspace/configuration", Json::object(), [&](const Json& result) { results.push_back(result); });
    const Json second = bench.Sent.back();
    ASSERT_NE(first["id"], second["id"]);
    // The answers come in reverse order, so matching them by order of sending would fail here. The
    // first call gets an error, which must skip its handler and reach the log instead.
    bench.Dispatcher.Receive(Json{{"jsonrpc", "2.0"}, {"id", second["id"]}, {"result", {1}}}.dump());
    bench.Dispatcher.Receive(Json{{"jsonrpc", "2.0"}, {"id", first["id"]}, {"error", {{"code", -1}, {"message", "no"}}}}.dump());
    // Each is answered once: a second answer to the same id is not ours.
    bench.Dispatcher.Receive(Json{{"jsonrpc", "2.0"}, {"id", second["id"]}, {"result", {2}}}.dump());
    // Only the second call's [1] is there: neither the error nor the repeated answer with [2] ran
    // a handler.
    EXPECT_EQ(results, std::vector<Json>{Json{1}});
    EXPECT_EQ(bench.Logged, std::vector<std::string>{"workspace/configuration failed: no"});
}

}  // namespace
