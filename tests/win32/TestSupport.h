// What the window tests share: the program's title, window texts, and the executable to start.
#pragma once

#include <windows.h>

#include <string>

// The text both the form's caption and the application title carry.
inline const std::wstring Title = L"Ворнелик 0.9 by Quorvel";

// Set by main from its argument; empty when the run is in-process only.
inline std::string SmokeExecutable;

inline std::wstring WindowText(HWND hwnd) {
    auto length = static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    auto copied = static_cast<std::size_t>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied);
    return text;
}
