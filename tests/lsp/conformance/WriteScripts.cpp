// Writes scripts from the Lua tests' generator into a folder, for the editor server's oracle.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "ScriptGenerator.h"

// The same fixed seed as the proof against the compilers, so the server is
// checked on scripts already proven there.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lsp_write_scripts FOLDER COUNT\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ScriptGenerator generator(20261215);
    for (int i = 0; i < count; ++i) {
        ScriptGenerator::Kind kind;
        kind.Modern = i % 2 == 0;
        kind.Cp1251Only = i % 5 != 0;
        const std::string name = folder + "/generated-" + std::to_string(i) + ".lua";
        std::ofstream file(name, std::ios::binary);
        file << generator.Script(kind);
        if (!file.flush()) {
            std::cerr << "lsp_write_scripts: cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
