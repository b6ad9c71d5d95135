// The filter's --check --format json and the server's published diagnostics are one list: the
// same codes, ranges, severities and words for every test script and fuzz seed, with the host's
// strings in either encoding. A seed that is no UTF-8 is a windows-1251 file, which an editor
// opens as such and the filter is told to read as such.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "codepage/Utf8Walk.h"
#include "lsp/TextDocument.h"
#include "tests/lsp/ServerSession.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using lsp::Json;

// One finding as both sides can say it: byte offsets into the script's UTF-8 text.
struct Said {
    std::string Code;
    std::string Severity;
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string Message;
    friend bool operator==(const Said&, const Said&) = default;
};

std::ostream& operator<<(std::ostream& out, const Said& said) {
    return out << said.Code << " " << said.Severity << " " << said.Begin << "-" << said.End << " " << said.Message;
}

bool IsUtf8(std::string_view text) {
    bool valid = true;
    codepage::ForEachUtf8(text, codepage::InvalidUtf8::EachByte,
                          [&](codepage::Utf8Step step, std::string_view) { valid = valid && step.Valid; });
    return valid;
}

struct StoredScript {
    std::string Bytes;
    codepage::Encoding StoredIn = codepage::Encoding::Utf8;
};

// Every script of the Lua tests and every seed of the Lua fuzz target, as its file holds it.
std::vector<StoredScript> Scripts() {
    std::vector<StoredScript> scripts;
    for (const Script& script : HandWritten) scripts.push_back({script.Text});
    ScriptGenerator generator(20261216);
    for (int i = 0; i < 150; ++i) {
        ScriptGenerator::Kind kind;
        kind.Modern = i % 2 == 0;
        kind.Cp1251Only = i % 5 != 0;
        scripts.push_back({generator.Script(kind)});
    }
    for (const auto& seed : fs::directory_iterator(VORNELIK_FUZZ_CORPUS "/lua_source")) {
        std::string bytes = ReadFile(seed.path());
        // The fuzz target's first byte picks how it reads the rest.
        if (!bytes.empty()) bytes.erase(0, 1);
        if (IsUtf8(bytes)) {
            scripts.push_back({bytes});
        } else if (codepage::Utf8ToCp1251(codepage::Cp1251ToUtf8(bytes)) == bytes && !bytes.starts_with("\xEF\xBB\xBF")) {
            // (Lua skips a UTF-8 byte-order mark before windows-1251 text too,
            // but an editor shows it as the three letters п»ї, whose text is another script.)
            scripts.push_back({bytes, codepage::Encoding::Cp1251});  // each of its bytes a character
        }
    }
    return scripts;
}

class CheckSameAsServer : public ::testing::TestWithParam<const char*> {
protected:
    // The check's findings for each file of the folder, by its name.
    std::map<std::string, std::vector<Said>> Checked(const fs::path& folder, const char* from, const char* strings) {
        const fs::path out = folder_.Path() / "out.json";
        const std::string command = "'" VORNELIK_ENCODE "' --lua --check --format json --no-config --from " + std::string(from) +
                                    " --strings " + strings + " '" + folder.string() + "' >'" + out.string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << command;
        std::map<std::string, std::vector<Said>> checked;
        for (const Json& found : Json::parse(ReadFile(out))) {
            const std::string name = fs::path(found["file"].get<std::string>()).filename().string();
            const std::string& bytes = files_.at(name);
            const auto utf8Offset = [&](const Json& place) {
                const std::size_t offset = place["offset"].get<std::size_t>();
                return std::string(from) == "utf-8" ? offset : codepage::Cp1251ToUtf8(bytes.substr(0, offset)).size();
            };
            checked[name].push_back({found["code"], found["severity"], utf8Offset(found["range"]["start"]),
                                     utf8Offset(found["range"]["end"]), found["message"]});
        }
        return checked;
    }

    // The server's diagnostics for the text, as an editor that opened the file shows them.
    std::vector<Said> Published(const std::string& text, const char* strings) {
        ServerSession session;
        session.Initialize({{"capabilities", Json::object()}, {"initializationOptions", {{"strings", strings}}}});
        const std::string uri = "untitled:script.lua";
        session.Notify("textDocument/didOpen",
                       {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", text}}}});
        const lsp::TextDocument document(text);
        std::vector<Said> published;
        const Json params = session.Published(uri);
        for (const Json& diagnostic : params["diagnostics"]) {
            const auto offset = [&](const Json& position) {
                return document.OffsetOf({position["line"].get<std::size_t>(), position["character"].get<std::size_t>()},
                                         lsp::PositionEncoding::Utf16);
            };
            published.push_back({diagnostic["code"], diagnostic["severity"] == 1 ? "error" : "warning",
                                 offset(diagnostic["range"]["start"]), offset(diagnostic["range"]["end"]),
                                 diagnostic["message"]});
        }
        return published;
    }

    TemporaryFolder folder_{"vornelik-check-vs-server"};
    std::map<std::string, std::string> files_;  // the bytes of each file written
};

TEST_P(CheckSameAsServer, OneList) {
    const char* const strings = GetParam();
    const fs::path folders[] = {folder_.Path() / "utf-8", folder_.Path() / "cp1251"};
    for (const fs::path& folder : folders) fs::create_directories(folder);
    std::map<std::string, std::string> texts;  // what the editor holds of each file
    const std::vector<StoredScript> scripts = Scripts();
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const bool utf8 = scripts[i].StoredIn == codepage::Encoding::Utf8;
        char name[32];
        std::snprintf(name, sizeof name, "s%03zu.lua", i);
        WriteFile(folders[utf8 ? 0 : 1] / name, scripts[i].Bytes);
        files_[name] = scripts[i].Bytes;
        texts[name] = utf8 ? scripts[i].Bytes : codepage::Cp1251ToUtf8(scripts[i].Bytes);
    }
    std::map<std::string, std::vector<Said>> checked = Checked(folders[0], "utf-8", strings);
    checked.merge(Checked(folders[1], "cp1251", strings));
    std::size_t findings = 0;
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name + ": " + text);
        EXPECT_EQ(checked[name], Published(text, strings));
        findings += checked[name].size();
    }
    EXPECT_GT(findings, 0u);  // so that an empty report cannot pass
}

INSTANTIATE_TEST_SUITE_P(Strings, CheckSameAsServer, ::testing::Values("cp1251", "utf-8"));

}  // namespace
