// The server's lifecycle and error codes, as a client meets them.
#include <gtest/gtest.h>

#include "tests/lsp/ServerSession.h"

namespace {

using lsp::Json;

// Checks how the server moves from initialize through shutdown to exit, which error code answers
// each kind of bad message, and what it announces to the client. Most tests send raw or built JSON
// through ServerSession and look at the last message in Sent; two call the server's own methods to
// reach faults below the level of a JSON message. ErrorCode reduces an answer to its error code,
// with 0 for an answer that has no error. Each test makes its own server, because the lifecycle
// state decides how the same message is treated.
int ErrorCode(const Json& answer) { return answer.contains("error") ? answer["error"]["code"].get<int>() : 0; }

TEST(Server, LifecycleAndErrorCodes) {
    ServerSession session;
    // One message and the reaction expected to it. The value 1 is free to mean silence because the
    // error codes used here are all negative.
    struct Step {
        const char* name;
        std::string body;
        int code;  // of the error answered; 0 for a result; 1 for no answer at all
    };
    // The order is part of the test, as all steps go to one session: the same hover request is
    // refused with -32002 before initialize and with -32600 after shutdown. A new step has to be
    // placed in the phase it is meant for.
    const Step before[] = {
        {"a request before initialize", R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}})", -32002},
        {"a notification before initialize", R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", 1},
        {"initialize", R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{}}})", 0},
        {"initialize again", R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{"capabilities":{}}})", -32600},
        {"an unknown request", R"({"jsonrpc":"2.0","id":4,"method":"workspace/symbol","params":{}})", -32601},
        {"a $/ request", R"({"jsonrpc":"2.0","id":5,"method":"$/anything","params":{}})", -32601},
        {"an unknown notification", R"({"jsonrpc":"2.0","method":"workspace/didRenameFiles","params":{}})", 1},
        {"$/cancelRequest", R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":4}})", 1},
        {"a position that is not a number", R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a.lua"},"position":{"line":"0","character":0}}})", -32602},
        {"no params", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/codeAction"})", -32602},
        {"a bad notification is only logged", R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":5}})", 1},
        {"not JSON", R"({"jsonrpc":"2.0","id":8,"method")", -32700},
        // The parser refuses these for other reasons than syntax; each is a parse error, and the server goes on.
        {"a number past a double's range", R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"x":1E400}})", -32700},
        {"an id past a double's range", R"({"jsonrpc":"2.0","id":1E400,"method":"textDocument/hover","params":{}})", -32700},
        {"a lone surrogate", R"({"jsonrpc":"2.0","id":8,"method":"\uD800"})", -32700},
        {"an integer id past 64 bits", R"({"jsonrpc":"2.0","id":1180591620717411303424,"method":"shutdown"})", -32600},
        {"a NUL in the method's name", R"({"jsonrpc":"2.0","id":8,"method":"shut\u0000down"})", -32601},
        {"JSON but not an object", "[1,2,3]", -32600},
        {"no jsonrpc version", R"({"id":9,"method":"shutdown"})", -32600},
        {"an id that is an object", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})", -32600},
        {"a method that is a number", R"({"jsonrpc":"2.0","id":10,"method":7})", -32600},
        {"a response to nothing we asked", R"({"jsonrpc":"2.0","id":99,"result":null})", 1},
        {"shutdown", R"({"jsonrpc":"2.0","id":11,"method":"shutdown"})", 0},
        {"a request after shutdown", R"({"jsonrpc":"2.0","id":12,"method":"textDocument/hover","params":{}})", -32600},
        {"a notification after shutdown", R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", 1},
    };
    for (const Step& step : before) {
        SCOPED_TRACE(step.name);
        // Taken before the message is sent, so that silence and exactly one answer can be told
        // apart.
        const std::size_t sent = session.Sent.size();
        session.Receive(step.body);
        if (step.code == 1) {
            EXPECT_EQ(session.Sent.size(), sent);
            continue;
        }
        // Stops the test if there is no answer, or more than one, because the checks below read
        // the last message as the answer to this step.
        ASSERT_EQ(session.Sent.size(), sent + 1);
        EXPECT_EQ(ErrorCode(session.Sent.back()), step.code) << session.Sent.back().dump();
        // An error goes to the message's id when it has one that can be read, else to id null.
        const Json body = Json::parse(step.body, nullptr, false);
        // The parse above does not throw; bad JSON gives a value that is not an object, and so a
        // null id. The id 1180591620717411303424 does not fit in 64 bits and is parsed as a
        // floating-point number, so null is expected for it too.
        const Json id = body.is_object() ? body.value("id", Json()) : Json();
        EXPECT_EQ(session.Sent.back()["id"], id.is_number_integer() || id.is_string() ? id : Json());
    }
    // Shutdown alone does not end the server; it waits for exit, and the status is 0 because
    // shutdown came first.
    EXPECT_FALSE(session.Server.Ended());
    session.Receive(R"({"jsonrpc":"2.0","method":"exit"})");
    EXPECT_TRUE(session.Server.Ended());
    EXPECT_EQ(session.Server.ExitStatus(), 0);
}

TEST(Server, DeepNestingIsAnsweredAndSurvived) {
    ServerSession session;
    session.Initialize();
    // Deep enough that code making one nested call for each level would be likely to run out of
    // stack.
    const std::size_t depth = 100000;
    // The brackets are balanced, so the message is valid JSON and the error is about its params,
    // -32602, not a parse error. The nested value sits under a key beside which the hover's
    // document and position are absent.
    session.Receive(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"x":)" + std::string(depth, '[') +
                    std::string(depth, ']') + "}}");
    ASSERT_FALSE(session.Sent.empty());
    EXPECT_EQ(ErrorCode(session.Sent.back()), -32602);
    EXPECT_EQ(ErrorCode(session.Request("shutdown", nullptr)), 0);
}

// Exit ends the server in both states, even before initialize, when other notifications are
// dropped. Without a shutdown first, the exit status is 1.
TEST(Server, ExitWithoutShutdownFails) {
    for (bool initialized : {false, true}) {
        ServerSession session;
        if (initialized) session.Initialize();
        session.Receive(R"({"jsonrpc":"2.0","method":"exit"})");
        EXPECT_TRUE(session.Server.Ended());
        EXPECT_EQ(session.Server.ExitStatus(), 1);
    }
}

TEST(Server, CapabilitiesAnnounced) {
    ServerSession session;
    const Json capabilities = session.Initialize()["result"]["capabilities"];
    // The client offered no encodings, so the protocol's default applies.
    EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
    EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
    // Change kind 2 is incremental: the client sends edited ranges instead of the whole text each
    // time.
    EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
    EXPECT_TRUE(capabilities["textDocumentSync"].contains("save"));
    EXPECT_EQ(capabilities["textDocumentSync"]["willSaveWaitUntil"], true);
    EXPECT_EQ(capabilities["hoverProvider"], true);
    EXPECT_EQ(capabilities["inlayHintProvider"], true);
    // Compared as a whole array, so adding, removing or reordering a kind in the server has to be
    // matched here.
    EXPECT_EQ(capabilities["codeActionProvider"]["codeActionKinds"],
              Json::parse(R"(["quickfix","quickfix.vornelik.keep","refactor.rewrite.vornelik.escape","refactor.rewrite.vornelik.decode","refactor.rewrite.vornelik.keep",)"
                          R"("source.fixAll.vornelik","source.vornelik.decodeAll","source.vornelik.repairEncoding"])"));
    EXPECT_EQ(capabilities["documentFormattingProvider"], true);
    EXPECT_EQ(capabilities["documentRangeFormattingProvider"], true);
}

TEST(Server, PositionEncodingFromTheClientsOffer) {
    // The first encoding in the client's list that the server knows wins, so the order of the
    // offer decides between utf-8 and utf-16. An unknown name, a value that is not an array, or no
    // offer at all falls back to utf-16.
    const std::pair<Json, const char*> rows[] = {
        {Json(), "utf-16"},
        {Json::array({"utf-8", "utf-16"}), "utf-8"},
        {Json::array({"utf-32"}), "utf-32"},
        {Json::array({"utf-16", "utf-8"}), "utf-16"},
        {Json::array({"ebcdic"}), "utf-16"},
        {Json("utf-8"), "utf-16"},
    };
    for (const auto& [offered, chosen] : rows) {
        SCOPED_TRACE(offered.dump());
        ServerSession session;
        Json capabilities = Json::object();
        // For the null row the key is left out, as with a client that does not know of position
        // encodings.
        if (!offered.is_null()) capabilities["general"]["positionEncodings"] = offered;
        EXPECT_EQ(session.Initialize({{"capabilities", capabilities}})["result"]["capabilities"]["positionEncoding"], chosen);
    }
}

// Whatever the bytes, what goes out is valid JSON in valid UTF-8.
TEST(Server, InvalidUtf8InAMessageIsAParseError) {
    // Keeps the raw text, because ServerSession would parse each answer as it arrives. It is
    // declared before the server, whose callback holds a reference to it.
    std::vector<std::string> sent;
    lsp::Server server([&](const std::string& body) { sent.push_back(body); }, [](const std::string&) {});
    server.Receive("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xFF\xFE\"}");
    ASSERT_EQ(sent.size(), 1u);
    const Json answer = Json::parse(sent[0]);  // throws on invalid UTF-8
    EXPECT_EQ(answer["error"]["code"], -32700);
    // The message does contain the id 1, but it could not be parsed as a whole, so the answer
    // cannot name it.
    EXPECT_TRUE(answer["id"].is_null());
}

TEST(Server, FramingFaultIsAParseErrorToIdNull) {
    ServerSession session;
    // Reports the fault directly, without passing any bytes through the feeder. The server has not
    // been initialized, and the fault is still answered, once.
    session.Server.FramingFault("a message without Content-Length");
    ASSERT_EQ(session.Sent.size(), 1u);
    EXPECT_EQ(session.Sent[0]["error"]["code"], -32700);
    EXPECT_TRUE(session.Sent[0]["id"].is_null());
}

}  // namespace
