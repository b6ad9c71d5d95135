// Times a press of the encode button on Russian prose until the output box has painted it,
// and apart from it the output box taking the same text and the program's own work.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/encoder/Corpus.h"
#include "codepage/Cp1251.h"
#include "encoder/EncodeForLua.h"
#include "platform/Application.h"
#include "platform/win32/Win32Toolkit.h"
#include "ui/Unit1.h"

namespace {

namespace w32 = platform::win32;

HWND HandleOf(const platform::TControl* control) {
    return static_cast<w32::Win32Control*>(control->Native())->Handle();
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

// Median of the runs, in milliseconds, of what happens between start and stop.
template <class Step>
double Median(int runs, Step step) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(step());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int main(int argc, char** argv) {
    // Sizes in KB may be given, to see how the time grows with the text.
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes.push_back(100);

    platform::TApplication application(platform::CreateToolkit(argc, argv));
    application.Title = "Ворнелик 0.9 by Quorvel";
    application.CreateForm(Form1);
    w32::Win32TestSeam toolkit(static_cast<w32::Win32Toolkit&>(application.Backend()));
    toolkit.ShowMainForm(static_cast<w32::Win32Form&>(Form1->Native()), platform::ShowCommand::Normal);
    toolkit.ProcessMessages();
    HWND memo1 = HandleOf(Form1->Memo1);
    HWND memo2 = HandleOf(Form1->Memo2);
    HWND button1 = HandleOf(Form1->Button1);

    std::printf("%8s %10s %16s %16s %16s\n", "input", "output", "click to shown", "output box only",
                "program only");
    for (std::size_t kb : sizes) {
        // Large texts take minutes a press under Wine, so they are timed once.
        const int Runs = kb >= 50 ? 1 : 3;
        std::u16string prose = codepage::Cp1251ToUtf16(MakeCorpus(kb * 1024));
        std::wstring input(prose.begin(), prose.end());
        SendMessageW(memo1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(input.c_str()));
        toolkit.ProcessMessages();

        // The whole press: read, encode, write, and the output box painted.
        double click = Median(Runs, [&] {
            auto start = std::chrono::steady_clock::now();
            SendMessageW(button1, BM_CLICK, 0, 0);
            UpdateWindow(memo2);
            GdiFlush();
            double ms = Milliseconds(std::chrono::steady_clock::now() - start);
            toolkit.ProcessMessages();
            return ms;
        });
        std::wstring output(static_cast<std::size_t>(SendMessageW(memo2, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
        output.resize(static_cast<std::size_t>(
            SendMessageW(memo2, WM_GETTEXT, output.size(), reinterpret_cast<LPARAM>(output.data()))));

        // The edit control alone taking and painting that output.
        double box = Median(Runs, [&] {
            SendMessageW(memo2, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            toolkit.ProcessMessages();
            auto start = std::chrono::steady_clock::now();
            SendMessageW(memo2, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(output.c_str()));
            UpdateWindow(memo2);
            GdiFlush();
            return Milliseconds(std::chrono::steady_clock::now() - start);
        });

        // Everything of the press that is not the edit controls' own work:
        // the code page both ways, the input read where it lies, and the encoder.
        double program = Median(Runs, [&] {
            auto start = std::chrono::steady_clock::now();
            const std::u16string_view text(reinterpret_cast<const char16_t*>(input.data()), input.size());
            AnsiText encoded = EncodeForLua(codepage::Utf16ToCp1251(text, codepage::LineBreaks::CrLf));
            std::u16string shown(codepage::Utf16Room(encoded.size(), codepage::LineBreaks::CrLf), u'\0');
            shown.resize(codepage::Cp1251ToUtf16(encoded, codepage::LineBreaks::CrLf, shown.data(), shown.size()).Written);
            double ms = Milliseconds(std::chrono::steady_clock::now() - start);
            if (shown.size() != output.size()) std::printf("output differs!\n");
            return ms;
        });
        std::printf("%5zu KB %10zu %13.1f ms %13.1f ms %13.1f ms\n", kb, output.size(), click, box, program);
        std::fflush(stdout);
    }
    return 0;
}
