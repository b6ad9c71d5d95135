// The server's requests and notifications end to end in JSON: documents, settings, saving, and the oracle
// that the whole-file actions write what the filter writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "luasource/ScriptRewriter.h"
#include "tests/lsp/ServerSession.h"
#include "tests/luasource/HandWrittenScripts.h"

namespace {

using lsp::Json;

// Plays a language client against the server and checks its answers and published diagnostics for
// one Lua document. The helpers build the JSON; ServerSession frames it, feeds it to the server
// and keeps in Sent what comes back, where Published looks from the end for the latest
// diagnostics. Each session is local to its test, row or script, so settings and open documents
// never carry over. A session has to be initialized before a document is opened, since the server
// ignores other notifications until then. The last test uses ScriptRewriter as its reference and
// compares its output with the server's edits applied to the same text.
const std::string Uri = "file:///quest.lua";

Json Document() { return {{"uri", Uri}}; }
Json At(std::size_t line, std::size_t character) { return {{"line", line}, {"character", character}}; }
// Lines and characters count from 0 and the end is exclusive. Characters are counted in the
// negotiated position encoding, which is UTF-16 unless the client offers something else.
Json Range(std::size_t l1, std::size_t c1, std::size_t l2, std::size_t c2) { return {{"start", At(l1, c1)}, {"end", At(l2, c2)}}; }

// Sends the whole text under the shared Uri, so a test can call it again to give the same document
// new text.
void Open(ServerSession& session, const std::string& text, int version = 1) {
    session.Notify("textDocument/didOpen", {{"textDocument", {{"uri", Uri}, {"languageId", "lua"}, {"version", version}, {"text", text}}}});
}

// Keeps the order of publication and any repeated codes, so a comparison with a list checks the
// number and order of the diagnostics as well as their codes.
std::vector<std::string> Codes(const Json& published) {
    std::vector<std::string> codes;
    for (const Json& d : published["diagnostics"]) codes.push_back(d["code"].get<std::string>());
    return codes;
}

// Edits applied by positions in bytes (the client asked for UTF-8), counted here on their own.
std::string Applied(const std::string& text, const Json& edits) {
    // Entry n is the byte offset at which line n begins; the first line begins at 0 even in an
    // empty text.
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps onto the \n of a \r\n pair so that the pair ends one line, not two: "a\r\nb" gives
        // the starts 0 and 3. A lone \r or \n also ends a line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') lineStarts.push_back(i + 1);
    }
    // The character is added as a plain byte count, which is right only when the session
    // negotiated utf-8. A line past the end of the text throws from at().
    const auto offset = [&](const Json& at) { return lineStarts.at(at["line"].get<std::size_t>()) + at["character"].get<std::size_t>(); };
    std::string result = text;
    // Goes from the last edit to the first, because the offsets refer to the original text and a
    // replacement shifts everything behind it. This relies on the edits being in ascending order
    // and not overlapping.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        const std::size_t begin = offset((*edit)["range"]["start"]), end = offset((*edit)["range"]["end"]);
        result.replace(begin, end - begin, (*edit)["newText"].get<std::string>());
    }
    return result;
}

// Runs the text through the filter in one piece. What Feed returns is stored before Finish is
// called, and the rest that Finish returns has to be appended after it, or the end of the script
// could be lost.
std::string Rewritten(const std::string& text, luasource::ScriptMode mode, codepage::Encoding strings) {
    luasource::ScriptRewriter rewriter({codepage::Encoding::Utf8, codepage::Encoding::Utf8, strings, mode});
    std::string out(rewriter.Feed(text));
    out += rewriter.Finish();
    return out;
}

TEST(ServerRequests, DocumentsPublishTheirDiagnostics) {
    ServerSession session;
    session.Initialize();
    Open(session, "x = \"Да\"\r\ny = 1\n", 7);
    Json published = session.Published(Uri);
    EXPECT_EQ(published["version"], 7);
    ASSERT_EQ(published["diagnostics"].size(), 1u);
    const Json& diagnostic = published["diagnostics"][0];
    EXPECT_EQ(diagnostic["source"], "vornelik");
    EXPECT_EQ(diagnostic["code"], "needs-escape");
    EXPECT_EQ(diagnostic["severity"], 2);
    EXPECT_EQ(diagnostic["range"], Range(0, 4, 0, 8));  // the whole literal, its quotes included
    EXPECT_NE(diagnostic["message"].get<std::string>().find("U+0414"), std::string::npos);

    // Incremental changes, one after another in one notification: "y = 1" becomes "y = 'ё' .. 'Я'".
    session.Notify("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 8}}},
                                              {"contentChanges", Json::array({{{"range", Range(1, 4, 1, 5)}, {"text", "'ё'"}},
                                                                              {{"range", Range(1, 7, 1, 7)}, {"text", " .. 'Я'"}}})}});
    published = session.Published(Uri);
    EXPECT_EQ(published["version"], 8);
    EXPECT_EQ(Codes(published), (std::vector<std::string>{"needs-escape", "needs-escape", "needs-escape"}));
    EXPECT_EQ(published["diagnostics"][2]["range"], Range(1, 11, 1, 14));

    session.Notify("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 9}}}, {"contentChanges", Json::array({{{"text", "y = 1"}}})}});
    EXPECT_TRUE(session.Published(Uri)["diagnostics"].empty());

    Open(session, "x = 'Я'");
    session.Notify("textDocument/didClose", {{"textDocument", Document()}});
    EXPECT_TRUE(session.Published(Uri)["diagnostics"].empty());
    EXPECT_EQ(session.Request("textDocument/hover", {{"textDocument", Document()}, {"position", At(0, 5)}})["result"], nullptr);
}

// What a client does with its settings, in the order it does it.
struct SettingsStep {
    // Open ignores Value. For Answer, a null Value stands for an error response instead of a
    // result.
    enum Kind { Open, Push, Answer } What;
    Json Value;  // Push: the "settings" object; Answer: the result to the last workspace/configuration
};

struct SettingsRow {
    const char* name;
    Json initializationOptions;  // null: none sent
    // Needed for rows with an Answer step, which has to find a workspace/configuration request
    // from the server to reply to.
    bool pulls;                  // the client offers workspace/configuration
    std::vector<SettingsStep> steps;
    // Expected outcome, seen in the code reported for the emoji.
    bool utf8Strings;
    // Expected outcome, seen in whether willSaveWaitUntil returns edits.
    bool escapeOnSave;
};

SettingsStep OpenStep() { return {SettingsStep::Open, nullptr}; }
// Wraps the keys in the "vornelik" section, the one the server also names when it pulls its
// configuration.
SettingsStep Push(const Json& section) { return {SettingsStep::Push, {{"vornelik", section}}}; }
// Sends "settings": null, a notice that something changed without saying what.
SettingsStep PushNothing() { return {SettingsStep::Push, nullptr}; }
SettingsStep Answer(const Json& result) { return {SettingsStep::Answer, result}; }

// These constants have to stand before SettingsRows: objects at namespace scope in one source file
// are initialized in the order of their definitions, and the table copies them.
const Json Utf8 = {{"strings", "utf-8"}};
const Json Cp1251 = {{"strings", "cp1251"}};
const Json EscapeOnSave = {{"escapeOnSave", true}};
// Written as Json::object() because an empty pair of braces would make a null, which the rows
// treat as a different case.
const Json Nothing = Json::object();

// Defaults, then the initialization options, then the client's latest
// configuration, pulled or pushed: each changes only the keys it holds, and
// the document shows the outcome whether it was opened before or after.
const SettingsRow SettingsRows[] = {
    {"defaults", nullptr, false, {OpenStep()}, false, false},
    {"initialization options", Utf8, false, {OpenStep()}, true, false},
    {"pulled {} after the document (lsp-mode)", Utf8, true, {OpenStep(), Answer(Json::array({Nothing}))}, true, false},
    {"pulled {} before the document", Utf8, true, {Answer(Json::array({Nothing})), OpenStep()}, true, false},
    {"pulled [null]", Utf8, true, {OpenStep(), Answer(Json::array({nullptr}))}, true, false},
    {"pulled []", Utf8, true, {OpenStep(), Answer(Json::array())}, true, false},
    {"pulled: a key the options leave out", Utf8, true, {OpenStep(), Answer(Json::array({EscapeOnSave}))}, true, true},
    {"pulled: the configuration over the options", Utf8, true, {Answer(Json::array({Cp1251})), OpenStep()}, false, false},
    {"pulled with no options", nullptr, true, {OpenStep(), Answer(Json::array({Utf8}))}, true, false},
    {"pushed {} after the document", Utf8, false, {OpenStep(), Push(Nothing)}, true, false},
    {"pushed {} before the document", Utf8, false, {Push(Nothing), OpenStep()}, true, false},
    {"pushed null keys", Utf8, false, {OpenStep(), Push({{"strings", nullptr}, {"escapeOnSave", nullptr}})}, true, false},
    {"pushed: the configuration over the options", Utf8, false, {OpenStep(), Push({{"strings", "CP1251"}, {"escapeOnSave", true}})}, false, true},
    {"pushed wrong values keep the options", {{"strings", "utf-8"}, {"escapeOnSave", true}}, false,
     {OpenStep(), Push({{"strings", 1251}, {"escapeOnSave", "yes"}})}, true, true},
    {"a wrong option keeps the default", {{"strings", "koi8-r"}}, false, {OpenStep()}, false, false},
    {"pushed without the section, nothing to pull", Utf8, false, {OpenStep(), PushNothing()}, true, false},
    // The client's configuration is what it holds now: a key it no longer
    // holds is the options' again.
    {"pushed, then pushed {}", Utf8, false, {Push(Cp1251), OpenStep(), Push(Nothing)}, true, false},
    {"pushed, then pulled {}", Utf8, true, {OpenStep(), Push(Cp1251), PushNothing(), Answer(Json::array({Nothing}))}, true, false},
    {"pulled, then pushed", Utf8, true, {Answer(Json::array({Cp1251})), OpenStep(), Push(EscapeOnSave)}, true, true},
    {"pulled, then pushed without the section and pulled again", nullptr, true,
     {Answer(Json::array({Utf8})), OpenStep(), PushNothing(), Answer(Json::array({{{"strings", "utf8"}, {"escapeOnSave", true}}}))}, true, true},
    {"a pull that fails keeps what was configured", Utf8, true, {OpenStep(), Answer(nullptr)}, true, false},
};

// Replays each row's steps in a new session and looks only at the final state: the last published
// codes show the strings encoding, and a save request shows escapeOnSave. A setting that arrives
// after the document was opened therefore has to lead to new diagnostics.
TEST(ServerRequests, SettingsInLayers) {
    for (const SettingsRow& row : SettingsRows) {
        SCOPED_TRACE(row.name);
        ServerSession session;
        Json initialize = {{"capabilities", row.pulls ? Json{{"workspace", {{"configuration", true}}}} : Json::object()}};
        // Null options are left out of the request altogether, not sent as null.
        if (!row.initializationOptions.is_null()) initialize["initializationOptions"] = row.initializationOptions;
        session.Initialize(initialize);
        for (const SettingsStep& step : row.steps) {
            switch (step.What) {
            case SettingsStep::Open:
                Open(session, "x = '😀'\ny = 'Я'\n");
                break;
            case SettingsStep::Push:
                session.Notify("workspace/didChangeConfiguration", {{"settings", step.Value}});
                break;
            case SettingsStep::Answer: {
                // Searches from the end because diagnostics may have been sent after the request,
                // and because a row that pulls twice has to answer the later request.
                const auto asked = std::find_if(session.Sent.rbegin(), session.Sent.rend(),
                                                [](const Json& m) { return m.value("method", "") == "workspace/configuration"; });
                ASSERT_NE(asked, session.Sent.rend());
                // The response carries the id of the server's own request, which is how JSON-RPC
                // matches the two.
                Json answer = {{"jsonrpc", "2.0"}, {"id", (*asked)["id"]}};
                if (step.Value.is_null()) {
                    answer["error"] = {{"code", -32603}, {"message", "no configuration"}};
                } else {
                    answer["result"] = step.Value;
                }
                session.Receive(answer.dump());
                break;
            }
            }
        }
        // An emoji has a form only in UTF-8 strings.
        const std::string first = row.utf8Strings ? "needs-escape" : "no-form";
        // Я has a form in both encodings, so the second code is the same in every row and only the
        // first one tells the settings apart.
        EXPECT_EQ(Codes(session.Published(Uri)), (std::vector<std::string>{first, "needs-escape"}));
        const Json saved = session.Request("textDocument/willSaveWaitUntil", {{"textDocument", Document()}, {"reason", 1}})["result"];
        // Even with cp1251, where the emoji's string cannot be escaped, the string with Я still
        // yields an edit, so an empty list means that the setting is off.
        EXPECT_EQ(saved.empty(), !row.escapeOnSave) << saved;
    }
}

// The host's Lua is a key like the others: 5.1 reads \xCF as text and \q as
// q; 5.4 and LuaJIT read \xCF and refuse \q.
TEST(ServerRequests, LuaVersionSetting) {
    struct Row {
        const char* name;
        Json initializationOptions;
        Json pushed;  // null: nothing pushed
        std::vector<std::string> codes;
    };
    const Row rows[] = {
        {"default", Json::object(), nullptr, {"syntax"}},
        {"5.1 from the options", {{"luaVersion", "5.1"}}, nullptr, {"unknown-escape"}},
        {"LuaJIT pushed over 5.1", {{"luaVersion", "5.1"}}, {{"luaVersion", "LuaJIT"}}, {"syntax"}},
        {"a wrong value pushed keeps 5.1", {{"luaVersion", "5.1"}}, {{"luaVersion", 51}}, {"unknown-escape"}},
        {"an unknown version keeps the default", {{"luaVersion", "5.5"}}, nullptr, {"syntax"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ServerSession session;
        session.Initialize({{"capabilities", Json::object()}, {"initializationOptions", row.initializationOptions}});
        // The backslashes are doubled for C++; the document itself holds "\xCF" and "\q" as a
        // script's author would type them.
        Open(session, "x = \"\\xCF\" .. \"\\q\"\n");
        // Pushed after the document was opened, so the new version has to be applied to text the
        // server already holds.
        if (!row.pushed.is_null()) session.Notify("workspace/didChangeConfiguration", {{"settings", {{"vornelik", row.pushed}}}});
        EXPECT_EQ(Codes(session.Published(Uri)), row.codes);
    }
}

TEST(ServerRequests, SettingsPulledWhereTheClientOffersThem) {
    ServerSession session;
    session.Initialize({{"capabilities", {{"workspace", {{"configuration", true}}}}}});
    // A copy, since Sent grows with later messages and a reference into the vector could dangle.
    // Initialize ends with the initialized notification, so the pull is the last message at this
    // point.
    const Json asked = session.Sent.back();
    ASSERT_EQ(asked["method"], "workspace/configuration");
    EXPECT_EQ(asked["params"]["items"][0]["section"], "vornelik");
    Open(session, "x = '😀'");
    EXPECT_EQ(Codes(session.Published(Uri)), (std::vector<std::string>{"no-form"}));
    // The result is an array with one entry for each item asked for, here the single "vornelik"
    // section.
    session.Receive(Json{{"jsonrpc", "2.0"}, {"id", asked["id"]}, {"result", Json::array({{{"strings", "utf-8"}}})}}.dump());
    // The document did not change; the new setting alone has to cause the second publication.
    EXPECT_EQ(Codes(session.Published(Uri)), (std::vector<std::string>{"needs-escape"}));
    // Settings that change without a value are asked for again.
    session.Notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
    // The diagnostics checked above were sent after the first pull, so a pull at the end of Sent
    // has to be a new one.
    EXPECT_EQ(session.Sent.back()["method"], "workspace/configuration");
}

TEST(ServerRequests, FormattingAndSaving) {
    ServerSession session;
    session.Initialize();
    Open(session, "a = 'Да'\nb = 'Я'\nc = 'Ё😀'\n");
    const Json whole = session.Request("textDocument/formatting", {{"textDocument", Document()}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    // In cp1251 Д is 196, а is 224 and Я is 223. The third line gets no edit at all: the emoji has
    // no form there, so its literal stays whole, although Ё alone could be escaped.
    EXPECT_EQ(whole["result"], Json::parse(R"([{"range":{"start":{"line":0,"character":4},"end":{"line":0,"character":8}},"newText":"'\\196\\224'"},
                                                {"range":{"start":{"line":1,"character":4},"end":{"line":1,"character":7}},"newText":"'\\223'"}])"));
    // The range ends at column 5, inside the literal that spans 4 to 7, yet the edit returned
    // still covers the whole literal.
    const Json range = session.Request("textDocument/rangeFormatting", {{"textDocument", Document()}, {"range", Range(1, 0, 1, 5)}, {"options", Json::object()}});
    EXPECT_EQ(range["result"], Json::array({whole["result"][1]}));
    // Off unless the setting is on.
    EXPECT_EQ(session.Request("textDocument/willSaveWaitUntil", {{"textDocument", Document()}, {"reason", 1}})["result"], Json::array());
}

TEST(ServerRequests, HoverInMarkdownOrPlainText) {
    for (bool markdown : {true, false}) {
        ServerSession session;
        Json capabilities;
        // Indexing a null Json creates the nested objects on the way down.
        capabilities["textDocument"]["hover"]["contentFormat"] = Json::array({markdown ? "markdown" : "plaintext"});
        session.Initialize({{"capabilities", capabilities}});
        Open(session, "x = '\\207\\240'");
        // Column 6 lies inside the first escape. The hover decodes the whole literal, since 207
        // and 240 are П and р in cp1251, and its range from 4 to 14 takes in both quotes.
        const Json hover = session.Request("textDocument/hover", {{"textDocument", Document()}, {"position", At(0, 6)}})["result"];
        EXPECT_EQ(hover["contents"]["kind"], markdown ? "markdown" : "plaintext");
        EXPECT_EQ(hover["contents"]["value"], markdown ? "```text\nПр\n```" : "Пр");
        EXPECT_EQ(hover["range"], Range(0, 4, 0, 14));
    }
}

TEST(ServerRequests, QuickFixNamesItsDiagnostic) {
    ServerSession session;
    session.Initialize();
    // The literal is Привет with its UTF-8 bytes read as cp1251, two characters for each original
    // letter.
    Open(session, "x = 'РџСЂРёРІРµС‚'");
    const Json diagnostic = session.Published(Uri)["diagnostics"][0];
    // The diagnostic goes back exactly as published, and the actions that answer it have to return
    // it unchanged.
    const Json actions = session.Request("textDocument/codeAction", {{"textDocument", Document()}, {"range", diagnostic["range"]},
                                                                    {"context", {{"diagnostics", Json::array({diagnostic})}}}})["result"];
    ASSERT_GE(actions.size(), 2u);
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["isPreferred"], true);
    EXPECT_EQ(actions[0]["diagnostics"], Json::array({diagnostic}));
    // The replacement includes the quotes, because the edit covers the literal and not only its
    // contents.
    EXPECT_EQ(actions[0]["edit"]["changes"][Uri][0]["newText"], "'Привет'");
    EXPECT_EQ(actions[1]["diagnostics"], Json::array({diagnostic}));
}

// Neovim 0.7 sends a diagnostic back with byte columns; its data still names the literal.
TEST(ServerRequests, QuickFixFoundByTheDiagnosticsData) {
    ServerSession session;
    session.Initialize();
    Open(session, "--[[😀 ё]] x = 'Я' .. \"ok\"");
    Json diagnostic = session.Published(Uri)["diagnostics"][0];
    ASSERT_EQ(diagnostic["range"], Range(0, 15, 0, 18));
    diagnostic["range"] = Range(0, 18, 0, 22);
    const Json request = {{"textDocument", Document()}, {"range", Range(0, 16, 0, 16)}, {"context", {{"diagnostics", Json::array({diagnostic})}}}};
    Json actions = session.Request("textDocument/codeAction", request)["result"];
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["edit"]["changes"][Uri][0]["range"], Range(0, 15, 0, 18));
    // Data of an older version is not trusted; the range is used instead.
    Open(session, "--[[😀 ё]] x = 'Я' .. \"ok\"", 2);
    actions = session.Request("textDocument/codeAction", request)["result"];
    EXPECT_EQ(actions[0]["kind"], "refactor.rewrite.vornelik.escape");
}

// Applying the whole-file actions gives what the filter writes, for every hand-written script and both strings encodings.
TEST(ServerRequests, WholeFileActionsWriteWhatTheFilterWrites) {
    using luasource::ScriptMode;
    for (codepage::Encoding strings : {codepage::Encoding::Cp1251, codepage::Encoding::Utf8}) {
        for (const Script& script : HandWritten) {
            SCOPED_TRACE(script.Name);
            ServerSession session;
            // Asking for utf-8 positions is what lets Applied treat characters as bytes.
            session.Initialize({{"capabilities", {{"general", {{"positionEncodings", Json::array({"utf-8"})}}}}},
                                {"initializationOptions", {{"strings", strings == codepage::Encoding::Utf8 ? "utf-8" : "cp1251"}}}});
            Open(session, script.Text);
            // The range is empty and at the start of the file, as these actions do not depend on a
            // selection. The kind "source" also admits its sub-kinds, so it keeps the whole-file
            // actions and drops the rewrites of single literals.
            const Json request = {{"textDocument", Document()}, {"range", Range(0, 0, 0, 0)}, {"context", {{"diagnostics", Json::array()}, {"only", {"source"}}}}};
            const Json actions = session.Request("textDocument/codeAction", request)["result"];
            ASSERT_EQ(actions.size(), 2u);
            // The order of the two actions matters here: the first escapes the file and the second
            // decodes it.
            EXPECT_EQ(Applied(script.Text, actions[0]["edit"]["changes"][Uri]), Rewritten(script.Text, ScriptMode::Encode, strings));
            EXPECT_EQ(Applied(script.Text, actions[1]["edit"]["changes"][Uri]), Rewritten(script.Text, ScriptMode::Decode, strings));
        }
    }
}

}  // namespace
