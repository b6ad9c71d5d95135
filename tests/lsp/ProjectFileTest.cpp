// Documents under a folder with a project file: its settings over the client's, its faults shown once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/lsp/ServerSession.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using lsp::Json;

// An emoji has a form only in UTF-8 strings: its diagnostic's code tells the setting used.
const std::string Emoji = "x = '😀'\n";
const char* const Utf8Strings = "needs-escape";
const char* const Cp1251Strings = "no-form";

class ServerProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "квест с пробелом" / "sub");
        fs::create_directories(root_ / "outside");
        WriteFile(root_ / "квест с пробелом" / "vornelik.toml", "strings = \"utf-8\"\n");
        // The client says windows-1251; the project file must win.
        session_.Initialize({{"capabilities", Json::object()}, {"initializationOptions", {{"strings", "cp1251"}}}});
    }

    // The URI of a file below the root, escaped as VS Code escapes it.
    std::string Uri(const std::string& below) const {
        static const char Hex[] = "0123456789ABCDEF";
        std::string uri = "file://";
        for (const char c : (root_ / below).string()) {
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
                uri += c;
            } else {
                uri += '%';
                uri += Hex[byte >> 4];
                uri += Hex[byte & 0xF];
            }
        }
        return uri;
    }

    void Open(const std::string& uri) {
        session_.Notify("textDocument/didOpen",
                        {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", Emoji}}}});
    }
    void Change(const std::string& uri) {
        session_.Notify("textDocument/didChange",
                        {{"textDocument", {{"uri", uri}, {"version", ++version_}}}, {"contentChanges", {{{"text", Emoji}}}}});
    }
    std::string Code(const std::string& uri) const {
        const Json published = session_.Published(uri);
        return published.is_null() || published["diagnostics"].empty() ? "" : published["diagnostics"][0]["code"].get<std::string>();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const Json& message : session_.Sent)
            if (message.value("method", "") == "window/showMessage") shown.push_back(message["params"]["message"]);
        return shown;
    }

    TemporaryFolder folder_{"vornelik-lsp-project"};
    const fs::path root_ = fs::absolute(folder_.Path());
    ServerSession session_;
    int version_ = 1;
};

TEST_F(ServerProjectFile, ItsSettingsWinOverTheClients) {
    const std::string inside = Uri("квест с пробелом/sub/a.lua"), outside = Uri("outside/b.lua");
    Open(inside);
    Open(outside);
    EXPECT_EQ(Code(inside), Utf8Strings);
    EXPECT_EQ(Code(outside), Cp1251Strings);
    // The client's settings change; the project file still wins where it rules.
    session_.Notify("workspace/didChangeConfiguration", {{"settings", {{"vornelik", {{"strings", "cp1251"}}}}}});
    EXPECT_EQ(Code(inside), Utf8Strings);
    // Hover, formatting and the rest use the same analysis.
    const Json edits = session_.Request("textDocument/formatting", {{"textDocument", {{"uri", inside}}}, {"options", Json::object()}})["result"];
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]["newText"], "'\\240\\159\\152\\128'");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ServerProjectFile, AnEditToTheFileIsSeen) {
    const std::string uri = Uri("квест с пробелом/a.lua");
    Open(uri);
    EXPECT_EQ(Code(uri), Utf8Strings);
    WriteFile(root_ / "квест с пробелом" / "vornelik.toml", "strings = \"windows-1251\"\n");
    Change(uri);
    EXPECT_EQ(Code(uri), Cp1251Strings);
    WriteFile(root_ / "квест с пробелом" / "sub" / ".vornelik.toml", "strings = \"utf-8\"\n");
    const std::string below = Uri("квест с пробелом/sub/a.lua");
    Open(below);
    EXPECT_EQ(Code(below), Utf8Strings);
}

TEST_F(ServerProjectFile, ABadFileIsShownOnceAndTheClientsSettingsUsed) {
    const fs::path file = root_ / "квест с пробелом" / "vornelik.toml";
    WriteFile(file, "strings = \"utf-8\"\nfrom = 1251\n");
    const std::string a = Uri("квест с пробелом/a.lua"), b = Uri("квест с пробелом/sub/b.lua");
    Open(a);
    Open(b);
    for (int keystroke = 0; keystroke < 3; ++keystroke) Change(a);
    EXPECT_EQ(Code(a), Cp1251Strings);  // the layer below: the client's
    const std::vector<std::string> once = {"vornelik: " + file.string() +
                                           ":2: from: is an integer, not a string; the editor's settings are used instead"};
    EXPECT_EQ(Shown(), once);

    // Mended, it is used; broken again, it is shown again.
    WriteFile(file, "strings = \"utf-8\"\n");
    Change(a);
    EXPECT_EQ(Code(a), Utf8Strings);
    WriteFile(file, "strings = \"utf-8\"\nfrom = 1251\n\n");
    Change(a);
    Change(a);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Code(a), Cp1251Strings);

    // The server goes on answering.
    EXPECT_EQ(session_.Request("shutdown", nullptr).value("result", Json::object()), Json());
}

// Nesting that would overflow the TOML parser's stack is refused before it is parsed.
TEST_F(ServerProjectFile, AFileThatWouldOverflowTheParserIsOnlyShown) {
    const fs::path file = root_ / "квест с пробелом" / "vornelik.toml";
    WriteFile(file, "exclude = " + std::string(100000, '[') + std::string(100000, ']') + "\n");
    const std::string uri = Uri("квест с пробелом/a.lua");
    Open(uri);
    EXPECT_EQ(Code(uri), Cp1251Strings);
    EXPECT_EQ(Shown(), std::vector<std::string>{"vornelik: " + file.string() +
                                                ":1: nested deeper than 16 levels; the editor's settings are used instead"});
}

// The host's Lua from the project file: 5.1 reads \xCF as text, which the server tells.
TEST_F(ServerProjectFile, ItsLuaVersionDecidesHowEscapesRead) {
    WriteFile(root_ / "outside" / "vornelik.toml", "lua-version = \"5.1\"\n");
    const std::string uri = Uri("outside/hex.lua");
    session_.Notify("textDocument/didOpen",
                    {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", "x = \"\\xCF\"\n"}}}});
    EXPECT_EQ(Code(uri), "unknown-escape");
}

}  // namespace
