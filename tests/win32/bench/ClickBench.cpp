// Times a press of the encode button on 100 KB of Russian prose until the output box has painted it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Application.h"
#include "Corpus.h"
#include "Cp1251.h"
#include "Unit1.h"
#include "Win32Toolkit.h"

namespace {

namespace w32 = platform::win32;

HWND HandleOf(const platform::TControl* control) {
    return static_cast<w32::Win32Control*>(control->Handle())->Handle();
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::size_t Size = 100 * 1024;
    constexpr int Runs = 15;
    platform::TApplication application(platform::CreateToolkit(argc, argv));
    application.Title = "Ворнелик 0.9 by Quorvel";
    application.CreateForm(Form1);
    auto& toolkit = static_cast<w32::Win32Toolkit&>(application.Widgets());
    toolkit.ShowMainForm(static_cast<w32::Win32Form&>(Form1->Native()), platform::ShowCommand::Normal);
    toolkit.ProcessMessages();

    HWND memo1 = HandleOf(Form1->Memo1);
    HWND memo2 = HandleOf(Form1->Memo2);
    HWND button1 = HandleOf(Form1->Button1);
    std::u16string prose = codepage::Cp1251ToUtf16(MakeCorpus(Size));
    std::wstring wide(prose.begin(), prose.end());
    SendMessageW(memo1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    toolkit.ProcessMessages();

    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        SendMessageW(button1, BM_CLICK, 0, 0);
        // Shown means painted: the output box's pending paint is done now.
        UpdateWindow(memo2);
        GdiFlush();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        toolkit.ProcessMessages();
    }
    auto length = SendMessageW(memo2, WM_GETTEXTLENGTH, 0, 0);
    std::sort(times.begin(), times.end());
    std::printf("click to output shown, %zu KB Russian prose in, %ld characters out, %d runs:\n", Size / 1024,
                static_cast<long>(length), Runs);
    std::printf("  median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", times[times.size() / 2], times.front(),
                times.back());
    return 0;
}
