// The real vornelik.exe started as Windows starts it, looked at from outside and closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "tests/win32/TestSupport.h"

namespace {

// The executable under test, given on the command line; a Unix path is
// reached through Wine's Z: drive.
std::wstring ExecutablePath() {
    std::string path = SmokeExecutable;
    std::wstring wide(path.begin(), path.end());
    if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

// How many times longer than natively the program may take: VORNELIK_TEST_SLOWDOWN
// from the environment (the build's setting of that name), 1 when unset.
DWORD Slowdown() {
    wchar_t value[16]{};
    const DWORD length = GetEnvironmentVariableW(L"VORNELIK_TEST_SLOWDOWN", value, 16);
    const unsigned long factor = length > 0 && length < 16 ? std::wcstoul(value, nullptr, 10) : 0;
    return factor > 0 ? static_cast<DWORD>(factor) : 1;
}

// A native program's time limit in milliseconds, made longer by the slowdown.
DWORD Limit(DWORD milliseconds) { return milliseconds * Slowdown(); }

// Checks done every few milliseconds until it holds or the limit in
// milliseconds has passed; says whether it came to hold.
bool WaitUntil(const std::function<bool()>& done, DWORD limit = Limit(10000)) {
    const ULONGLONG end = GetTickCount64() + limit;
    while (!done()) {
        if (GetTickCount64() >= end) return done();
        Sleep(10);
    }
    return true;
}

struct Found {
    DWORD ProcessId;
    HWND Form;
};

BOOL CALLBACK FindForm(HWND hwnd, LPARAM lParam) {
    auto* found = reinterpret_cast<Found*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    wchar_t className[64]{};
    GetClassNameW(hwnd, className, 64);
    if (processId != found->ProcessId || std::wstring(className) != L"VornelikForm") return TRUE;
    found->Form = hwnd;
    return FALSE;
}

HWND WaitForForm(DWORD processId) {
    Found found{processId, nullptr};
    WaitUntil([&] {
        EnumWindows(FindForm, reinterpret_cast<LPARAM>(&found));
        return found.Form != nullptr;
    }, Limit(20000));
    return found.Form;
}

// The form's controls of one window class, from the top of the form down:
// found as a user would see them, whatever order they were made in.
std::vector<HWND> ControlsOf(HWND form, const wchar_t* className) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32]{};
        GetClassNameW(child, name, 32);
        if (_wcsicmp(name, className) == 0) found.push_back(child);
    }
    const auto top = [](HWND control) {
        RECT rect{};
        GetWindowRect(control, &rect);
        return rect.top;
    };
    std::sort(found.begin(), found.end(), [&](HWND a, HWND b) { return top(a) < top(b); });
    return found;
}

HWND FocusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

enum class Closer { FormCloseBox, TaskbarMenu, SessionEnd };

void Close(HWND form, Closer closer) {
    switch (closer) {
    case Closer::FormCloseBox:
        PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Closer::TaskbarMenu:
        PostMessageW(GetWindow(form, GW_OWNER), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Closer::SessionEnd: {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, Limit(5000), &result);
        EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE)) << "the program agrees to end the session";
        SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, Limit(5000), &result);
        break;
    }
    }
}

struct LaunchRow {
    const char* name;
    const char* id;  // the row's name in GoogleTest's, which a filter selects
    WORD show;
    Closer closer;
    bool formShown;
    bool maximized;
    bool appMinimized;
};

const LaunchRow LaunchRows[] = {
    {"normal, closed by its close box", "Normal", SW_SHOWNORMAL, Closer::FormCloseBox, true, false, false},
    {"maximised, closed from the taskbar menu", "Maximized", SW_SHOWMAXIMIZED, Closer::TaskbarMenu, true, true,
     false},
    {"minimised without activating, then restored", "MinimizedNoActivate", SW_SHOWMINNOACTIVE,
     Closer::FormCloseBox, false, false, true},
    {"other show commands open it normally", "Minimized", SW_SHOWMINIMIZED, Closer::FormCloseBox, true, false,
     false},
    {"session ends", "SessionEnd", SW_SHOWNORMAL, Closer::SessionEnd, true, false, false},
};

// One row a test, so that a run can take the plain launch alone.
class Executable : public testing::TestWithParam<LaunchRow> {};

TEST_P(Executable, StartsShowsTitleAndExitsZero) {
    ASSERT_FALSE(SmokeExecutable.empty()) << "pass the path of vornelik.exe";
    std::wstring path = ExecutablePath();
    const LaunchRow& row = GetParam();
    SCOPED_TRACE(row.name);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = row.show;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + path + L"\"";
    ASSERT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << "error " << GetLastError();
    HWND form = WaitForForm(process.dwProcessId);
    ASSERT_NE(form, nullptr) << "no window appeared";
    HWND app = GetWindow(form, GW_OWNER);
    // Start-up is over once a control of the shown form has the focus, or
    // the minimised program waits on its taskbar button.
    const auto settled = [&] {
        if (!row.formShown) return IsIconic(app) != FALSE;
        HWND focus = FocusOf(process.dwThreadId);
        return focus && IsChild(form, focus);
    };
    EXPECT_TRUE(WaitUntil(settled)) << "start-up did not settle";

    EXPECT_EQ(WindowText(form), Title);
    EXPECT_EQ(WindowText(app), Title) << "the taskbar button carries the title";
    EXPECT_EQ(IsWindowVisible(form) != FALSE, row.formShown);
    EXPECT_EQ(IsZoomed(form) != FALSE, row.maximized);
    EXPECT_EQ(IsIconic(app) != FALSE, row.appMinimized);
    if (row.formShown) {
        const std::vector<HWND> memos = ControlsOf(form, L"Edit");
        const std::vector<HWND> buttons = ControlsOf(form, L"Button");
        ASSERT_EQ(memos.size(), 2u);
        ASSERT_EQ(buttons.size(), 1u);
        HWND memo1 = memos[0];
        HWND memo2 = memos[1];
        EXPECT_EQ(FocusOf(process.dwThreadId), memo1) << "Memo1, the upper box, has the focus";
        // One press end to end: the executable's own TFORM1 binds the handler.
        SendMessageW(memo1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Привет, world!"));
        SendMessageW(buttons[0], BM_CLICK, 0, 0);
        EXPECT_EQ(WindowText(memo2), L"\\207\\240\\232\\226\\229\\242, world!");
    } else {
        PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(form) != FALSE; }))
            << "restoring the application shows the form";
    }

    Close(form, row.closer);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, Limit(20000)), WAIT_OBJECT_0) << "it did not end";
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

INSTANTIATE_TEST_SUITE_P(Launch, Executable, testing::ValuesIn(LaunchRows),
                         [](const testing::TestParamInfo<LaunchRow>& row) { return std::string(row.param.id); });

}  // namespace
