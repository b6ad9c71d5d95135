// What the window tests share: the program's title, window texts, and the executable to start.
#pragma once

#include <windows.h>

#include <string>

// The text both the form's caption and the application title carry.
inline const std::wstring Title = L"Ворнелик 0.9 by Quorvel";

// Set by main from its arguments: the executable to start (empty when the
// run is in-process only), and the screen's dots per inch the run was set up
// for (0: whatever the screen has).
inline std::string SmokeExecutable;
inline int ExpectedPixelsPerInch = 0;

inline std::wstring WindowText(HWND hwnd) {
    auto length = static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    auto copied = static_cast<std::size_t>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied);
    return text;
}
