#include "platform/StartUp.h"

#include <cstdio>

#include "codepage/Unicode.h"
#include "platform/Exceptions.h"

namespace platform {

std::u16string StartupErrorText(const std::string& className, const std::string& moduleName,
                                std::uintptr_t address, const std::string& message) {
    char hex[2 * sizeof(std::uintptr_t) + 1] = {};
    std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(address));
    std::u16string text = u"Exception " + codepage::Utf8ToUtf16(className) + u" in module " + codepage::Utf8ToUtf16(moduleName) +
                          u" at " + codepage::Utf8ToUtf16(hex) + u".\r\n";
    std::u16string shown = codepage::Utf8ToUtf16(message);
    // Unlike the error box of a running program, only a full stop counts as an ending here.
    if (!shown.empty() && shown.back() != u'.') shown += u'.';
    return text + shown + u"\r\n";
}

namespace {

void ShowStartupError(TApplication& application, const std::exception& error) {
    // C++ does not say where an exception was thrown; the code that caught it
    // is the nearest address within the module that can be named.
    const auto here = reinterpret_cast<std::uintptr_t>(&RunProgram);
    Toolkit& toolkit = application.Backend();
    const std::uintptr_t base = toolkit.ModuleBase();
    const std::uintptr_t address = base && here >= base ? here - base : here;
    application.ErrorBox(u"Application Error",
                         StartupErrorText(ExceptionClassName(error), toolkit.ModuleFileName(), address, error.what()));
}

// The exit code must be 1 even when the box itself cannot be shown.
void ShowStartupErrorSafely(TApplication& application, const std::exception& error) noexcept {
    try {
        ShowStartupError(application, error);
    } catch (...) {
    }
}

}  // namespace

int RunProgram(TApplication& application, const std::function<void()>& program) {
    try {
        program();
        return 0;
    } catch (const std::exception& error) {
        ShowStartupErrorSafely(application, error);
    } catch (...) {
        ShowStartupErrorSafely(application, Exception("Unknown exception"));
    }
    return 1;
}

}  // namespace platform
