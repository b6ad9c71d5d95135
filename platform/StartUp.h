// StartUp: runs the program's body and turns an error before the event loop into the exit code 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Application.h"

namespace platform {

// Makes the global Application over this build's toolkit, runs the program
// in it and returns the exit code: 0, or 1 after the "Application Error" box
// when an error escapes before the event loop takes over.
// The same over an application already made, for tests.
int RunProgram(TApplication& application, const std::function<void()>& program);

// Inline, so that the reference to the backend's CreateToolkit comes from the
// program itself and links whichever backend the program names.
inline int StartUp(int& argc, char** argv, const std::function<void()>& program) {
    TApplication application(CreateToolkit(argc, argv));
    return RunProgram(application, program);
}

// "Exception <class> in module <file> at <address>.\r\n<message>[.]\r\n"
std::u16string StartupErrorText(const std::string& className, const std::string& moduleName,
                                std::uintptr_t address, const std::string& message);

}  // namespace platform
