// Writes the Lua tests' scripts into a folder, for the editor server's oracle: the hand-written ones,
// those of the rewriter's table, and some from the generator.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/RewriterRows.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"

namespace {

bool Write(const std::string& name, const std::string& text) {
    if (WriteFile(name, text)) return true;
    std::cerr << "lsp_write_scripts: cannot write " << name << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lsp_write_scripts FOLDER GENERATED-COUNT\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool written = true;
    int number = 0;
    for (const Script& script : HandWritten) written &= Write(folder + "/hand-written-" + std::to_string(number++) + ".lua", script.Text);
    number = 0;
    for (const rows::Row& row : rows::Rows) written &= Write(folder + "/rewriter-row-" + std::to_string(number++) + ".lua", row.Script);
    // The same fixed seed as the proof against the compilers, so the server is
    // checked on scripts already proven there.
    ScriptGenerator generator(20261215);
    for (int i = 0; i < count; ++i) {
        ScriptGenerator::Kind kind;
        kind.Modern = i % 2 == 0;
        kind.Cp1251Only = i % 5 != 0;
        written &= Write(folder + "/generated-" + std::to_string(i) + ".lua", generator.Script(kind));
    }
    return written ? 0 : 1;
}
