// ProgramUnderTest: the vornelik-encode that the command-line tests drive, the native one built beside them or another given as a command.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

// VORNELIK_ENCODE_COMMAND, where set, is a command line that runs the
// program (node and the WebAssembly build's host), so that the same cases
// hold it to the same bytes; it is wrapped in a script of one path, which
// the tests' shell lines quote as they quote the native program's.
inline const std::string& ProgramPath() {
    static const std::string path = [] {
        const char* command = std::getenv("VORNELIK_ENCODE_COMMAND");
        if (command == nullptr || *command == '\0') return std::string(VORNELIK_ENCODE);
        static const TemporaryFolder folder("vornelik-command");
        const std::filesystem::path wrapper = folder.Path() / "vornelik-encode";
        WriteFile(wrapper, "#!/bin/sh\nexec " + std::string(command) + " \"$@\"\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        return wrapper.string();
    }();
    return path;
}
