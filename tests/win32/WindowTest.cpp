// The main window in-process on the Win32 backend, driven only through Windows messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/StartUp.h"
#include "platform/win32/Win32Toolkit.h"
#include "tests/win32/TestSupport.h"
#include "ui/Unit1.h"

namespace {

namespace w32 = platform::win32;

// The downcast is unchecked, so it holds only while the application that main builds runs on the
// Win32 toolkit.
w32::Win32Toolkit& Toolkit() { return static_cast<w32::Win32Toolkit&>(platform::Application->Backend()); }
w32::Win32TestSeam Seam() { return w32::Win32TestSeam(Toolkit()); }

// For controls on the form; the form's own Native() is cast to Win32Form instead, as SetUp does.
HWND HandleOf(const platform::TControl* control) {
    return static_cast<w32::Win32Control*>(control->Native())->Handle();
}

void SetText(HWND hwnd, const std::wstring& text) {
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Copies unit by unit, which loses nothing on Windows because wchar_t is 16 bits there too;
// surrogate pairs come through as they are.
std::wstring Wide(const std::u16string& text) { return {text.begin(), text.end()}; }

// Sent rather than posted, so the click handler has run to its end when this returns and the
// output can be read at once.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// Keys go through the queue and the backend's own loop, as typed keys do.
void PostKey(HWND target, WPARAM key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 mark a key that was down and is now going up, and the low word is a repeat
    // count of 1, as a real key release carries.
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    // Emptying the queue here means the key's effects are in place on return, and that it is
    // handled while a caller's HeldKeys still lives.
    Seam().ProcessMessages();
}

// A line feed goes as the Enter key, so that the loop decides what Enter means in the target.
// Other characters are posted as WM_CHAR, which makes Cyrillic text independent of the keyboard
// layout.
void Type(HWND target, const std::wstring& text) {
    for (wchar_t c : text) {
        if (c == L'\n') {
            PostKey(target, VK_RETURN);
        } else {
            PostMessageW(target, WM_CHAR, c, 1);
            Seam().ProcessMessages();
        }
    }
}

// Holds modifier keys down in this thread's key state for as long as it lives.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys) {
        // Starts from the present table so that other keys keep their state; the high bit, 0x80,
        // is what marks a key as down.
        BYTE state[256]{};
        GetKeyboardState(state);
        for (int key : keys) state[key] = 0x80;
        SetKeyboardState(state);
    }
    // Lets go of all 256 keys, not just the ones it pressed, so a nested HeldKeys would end the
    // outer one's hold as well.
    ~HeldKeys() {
        BYTE state[256]{};
        SetKeyboardState(state);
    }
    // A copy's destructor would release the keys while the first object still counts on them.
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
};

RECT PlaceOf(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // A RECT is passed as two points, left-top and right-bottom. The result is in the parent's
    // client coordinates, so the form's position and frame drop out.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// What the form's own font measures for "0", independent of the backend's measurement.
int ZeroHeightOf(HWND window) {
    HDC dc = GetDC(window);
    // A fresh device context has the system font selected, so the window's own font must go in
    // before measuring, and the old one back before the release.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, L"0", 1, &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return size.cy;
}

// Integer scaling without floating point: 11 at 120 over 96 is (2640 + 96) / 192 = 14, where the
// exact value is 13.75.
int Scaled(int value, int numerator, int denominator) {
    return (2 * value * numerator + denominator) / (2 * denominator);  // rounds half up; values are positive
}

// Gives each test a new form on the one application that main owns, with the window handles looked
// up beforehand. The tests act on those handles by messages and read the results back from the
// windows.
class Window : public testing::Test {
protected:
    // The form is created but not shown; tests that depend on focus or activation call Show first.
    void SetUp() override {
        form = std::make_unique<TForm1>(*platform::Application);
        formWindow = static_cast<w32::Win32Form&>(form->Native()).Handle();
        label1 = HandleOf(form->Label1);
        memo1 = HandleOf(form->Memo1);
        button1 = HandleOf(form->Button1);
        memo2 = HandleOf(form->Memo2);
        appWindow = Toolkit().ApplicationWindow();
    }
    void TearDown() override {
        // The recorder goes before the form, and the queue is emptied last so that messages left
        // by this form do not run into the next test.
        recorded.reset();
        form.reset();
        Seam().ProcessMessages();
    }
    // The shown form as the user meets it: active, the focus where start-up puts it.
    void Show() {
        Seam().ShowMainForm(static_cast<w32::Win32Form&>(form->Native()), platform::ShowCommand::Normal);
        // Handles what showing the form left in the queue, so that focus and activation have
        // settled before the test looks.
        Seam().ProcessMessages();
    }
    // Records the error boxes instead of showing them, until the test ends.
    std::vector<std::pair<std::u16string, std::u16string>>& RecordErrorBoxes() {
        // The returned reference points into this recorder. Call it once a test: a second call
        // replaces the recorder and leaves the first reference dangling.
        recorded = std::make_unique<platform::RecordedErrorBoxes>(*platform::Application);
        return recorded->Boxes;
    }

    std::unique_ptr<TForm1> form;
    // Plain handles that own nothing; the windows behind them end with the form, so they are stale
    // after form.reset().
    HWND formWindow{}, label1{}, memo1{}, button1{}, memo2{}, appWindow{};
    // Null unless the test called RecordErrorBoxes.
    std::unique_ptr<platform::RecordedErrorBoxes> recorded;
};

// The application window is reached here as the form's owner, so the row also checks that the form
// has that owner.
TEST_F(Window, CaptionsAndTitle) {
    struct Row { const char* name; HWND window; std::wstring text; };
    const Row rows[] = {
        {"form caption", formWindow, Title},
        {"application window, the taskbar button", GetWindow(formWindow, GW_OWNER), Title},
        {"label", label1, L"Введите текст для кодировки"},
        {"button", button1, L"Кодировать!"},
        {"input box starts empty", memo1, L""},
        {"output box starts empty", memo2, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WindowText(row.window), row.text);
    }
}

TEST_F(Window, StandardControlsWithTheirStyles) {
    constexpr DWORD scrollBars = WS_HSCROLL | WS_VSCROLL;
    constexpr DWORD memoStyle = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    constexpr DWORD memoForbidden = scrollBars | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_READONLY;
    // All bits of style and exStyle must be set and all bits of forbidden clear. BS_PUSHBUTTON is
    // zero, so for the button it is the forbidden BS_DEFPUSHBUTTON that does the telling.
    struct Row { const char* name; HWND window; std::wstring className; DWORD style; DWORD forbidden; DWORD exStyle; };
    const Row rows[] = {
        {"label is a static text", label1, L"Static", 0, WS_TABSTOP, 0},
        {"input box: wraps, no scroll bars, sunken", memo1, L"Edit", memoStyle, memoForbidden, WS_EX_CLIENTEDGE},
        {"output box: the same, and editable", memo2, L"Edit", memoStyle, memoForbidden, WS_EX_CLIENTEDGE},
        {"button is a push button, not the default", button1, L"Button", WS_TABSTOP | BS_PUSHBUTTON, BS_DEFPUSHBUTTON, 0},
        {"form: sizeable, system menu, minimise and maximise", formWindow, L"VornelikForm", WS_OVERLAPPEDWINDOW,
         scrollBars, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        wchar_t className[64]{};
        GetClassNameW(row.window, className, 64);
        // Window class names do not depend on case, and the system may report its own in another
        // spelling than the table's.
        EXPECT_EQ(_wcsicmp(className, row.className.c_str()), 0) << "class " << std::string(className, className + wcslen(className));
        auto style = static_cast<DWORD>(GetWindowLongPtrW(row.window, GWL_STYLE));
        auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(row.window, GWL_EXSTYLE));
        EXPECT_EQ(style & row.style, row.style);
        EXPECT_EQ(style & row.forbidden, 0u);
        EXPECT_EQ(exStyle & row.exStyle, row.exStyle);
    }
    // A class brush may be a system colour's index plus one instead of a real brush handle; that
    // is the form compared here.
    EXPECT_EQ(GetClassLongPtrW(formWindow, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1))
        << "the form is painted in the button-face colour";
    for (HWND memo : {memo1, memo2})
        EXPECT_GT(static_cast<DWORD>(SendMessageW(memo, EM_GETLIMITTEXT, 0, 0)), 65535u)
            << "the edit control's own maximum, not a set limit";
}

TEST_F(Window, FontAndPlacesFollowTheMeasuredTextHeight) {
    HDC screen = GetDC(nullptr);
    int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    LOGFONTW font{};
    // This reads back what the font was asked to be; the block below asks which face the device
    // context really uses, since Windows substitutes a missing font without an error.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(formWindow, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
    {
        HDC dc = GetDC(formWindow);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(formWindow, WM_GETFONT, 0, 0)));
        wchar_t face[LF_FACESIZE]{};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, previous);
        ReleaseDC(formWindow, dc);
        EXPECT_EQ(std::wstring(face), L"Tahoma") << "the font is there, not a substitute";
    }
    // A negative lfHeight gives the character height rather than the cell height. It follows the
    // screen: -11 at 96 dots per inch, -14 at 120.
    EXPECT_EQ(font.lfHeight, -Scaled(11, pixelsPerInch, 96));
    for (HWND control : {label1, memo1, button1, memo2})
        EXPECT_EQ(SendMessageW(control, WM_GETFONT, 0, 0), SendMessageW(formWindow, WM_GETFONT, 0, 0))
            << "the controls take the form's font";

    // Places follow the measured height of "0" over 13, not the screen's dots per inch. At height
    // 13 they equal the designed numbers; at 16 a left edge of 24 becomes 30.
    const int height = ZeroHeightOf(formWindow);
    auto scaled = [&](int value) { return Scaled(value, height, 13); };
    RECT client{};
    GetClientRect(formWindow, &client);
    EXPECT_EQ(client.right, scaled(604));
    EXPECT_EQ(client.bottom, scaled(401));

    struct Row { const char* name; HWND window; RECT designed; };
    const Row rows[] = {
        {"Label1", label1, {24, 24, 24 + 155, 24 + 13}},
        {"Memo1", memo1, {24, 56, 24 + 537, 56 + 105}},
        {"Button1", button1, {24, 184, 24 + 105, 184 + 41}},
        {"Memo2", memo2, {24, 256, 24 + 545, 256 + 121}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RECT place = PlaceOf(row.window);
        EXPECT_EQ(place.left, scaled(row.designed.left));
        EXPECT_EQ(place.top, scaled(row.designed.top));
        // The label takes its size from its caption, so its right and bottom edges are checked
        // against the measured text further down.
        if (row.window != label1) {
            // Edges are scaled, not widths, and the rounding can differ. At height 16 Memo1's
            // right edge, 561, gives 690, while its left 30 plus its scaled width 661 would give
            // 691.
            EXPECT_EQ(place.right, scaled(row.designed.right));
            EXPECT_EQ(place.bottom, scaled(row.designed.bottom));
        }
    }
    // A label fits itself to its caption: one line of text, as wide as the text.
    HDC dc = GetDC(formWindow);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(formWindow, WM_GETFONT, 0, 0)));
    std::wstring caption = WindowText(label1);
    SIZE extent{};
    // Measured with the form's font, which the label shares, so the extent is the exact size the
    // label should have.
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(formWindow, dc);
    RECT label = PlaceOf(label1);
    EXPECT_EQ(label.right - label.left, extent.cx);
    EXPECT_EQ(label.bottom - label.top, height);
}

// Letters come out as a backslash and their windows-1251 byte in three decimal digits: П is 207, я
// is 255. ASCII text and № pass unchanged. In "я1" the code is followed directly by the digit,
// giving \2551.
TEST_F(Window, Button1ClickReplacesTheOutputWithTheEncodedInput) {
    struct Row { const char* name; std::wstring input; std::wstring outputBefore; int presses; std::wstring output; };
    const Row rows[] = {
        {"empty input leaves the output empty", L"", L"", 1, L""},
        {"sentence", L"Привет, world!", L"", 1, L"\\207\\240\\232\\226\\229\\242, world!"},
        {"number sign stays one character", L"№5 тест", L"", 1, L"№5 \\242\\229\\241\\242"},
        {"pressed twice: replaced, not appended", L"я1", L"", 2, L"\\2551"},
        {"text typed into the output is lost", L"А", L"typed there by hand", 1, L"\\192"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetText(memo1, row.input);
        // Both boxes are set anew for each row, so no row depends on what the one before left
        // behind.
        SetText(memo2, row.outputBefore);
        for (int i = 0; i < row.presses; ++i) Click(button1);
        EXPECT_EQ(WindowText(memo2), row.output);
        EXPECT_EQ(WindowText(memo1), row.input) << "the input box is never changed";
    }
}

TEST_F(Window, TypedLinesReachTheEncoderWithCrLfBetweenThem) {
    Show();
    SetFocus(memo1);
    Type(memo1, L"ab\ncd");
    EXPECT_EQ(WindowText(memo1), L"ab\r\ncd") << "Enter in the input box is a line break";
    EXPECT_EQ(WindowText(memo2), L"") << "Enter in the input box never presses the button";
    Click(button1);
    // The line break is encoded as its two characters, 13 and 10, padded to three digits like the
    // letters.
    EXPECT_EQ(WindowText(memo2), L"ab\\013\\010cd");
}

// A press reads the input box where the box keeps its text, and leaves the
// box as the user had it: the selection, what Ctrl+Z would undo, the
// modified flag, and typing into it afterwards.
TEST_F(Window, ReadingTheInputLeavesItAsItWas) {
    Show();
    SetFocus(memo1);
    // Typed rather than set with WM_SETTEXT, because typing is what gives the box an undo step and
    // the modified flag checked below.
    Type(memo1, L"абв");
    // Selects the second character, б, alone.
    SendMessageW(memo1, EM_SETSEL, 1, 2);
    Click(button1);
    EXPECT_EQ(WindowText(memo2), L"\\224\\225\\226");
    DWORD start = 0, end = 0;
    SendMessageW(memo1, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 2u);
    EXPECT_TRUE(SendMessageW(memo1, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageW(memo1, EM_GETMODIFY, 0, 0));
    // The typed letter replaces the selected б, which shows that the selection still works and is
    // not merely reported.
    Type(memo1, L"г");
    EXPECT_EQ(WindowText(memo1), L"агв");
    Click(button1);
    EXPECT_EQ(WindowText(memo2), L"\\224\\227\\226");
}

// An edit control whose buffer has been read where it lies may leave freeing
// it to the program; each box's buffer still goes with the form.
TEST_F(Window, TheBoxesBuffersGoWithTheForm) {
    SetText(memo1, L"read where it lies");
    Click(button1);
    // The handles are fetched while the boxes exist, since a destroyed window can no longer answer
    // EM_GETHANDLE.
    std::vector<HLOCAL> buffers;
    for (HWND memo : {memo1, memo2})
        buffers.push_back(reinterpret_cast<HLOCAL>(SendMessageW(memo, EM_GETHANDLE, 0, 0)));
    // Destroys the form early on purpose; TearDown's own reset then finds nothing to do.
    form.reset();
    for (HLOCAL buffer : buffers) {
        ASSERT_NE(buffer, nullptr);
        // LocalFlags gives LMEM_INVALID_HANDLE for a handle that has been freed. It is asked
        // straight after the form goes, because the heap may hand the same value out again.
        EXPECT_EQ(LocalFlags(buffer), LMEM_INVALID_HANDLE) << "the buffer outlived its box";
    }
}

TEST_F(Window, KeysPressTheButtonOnlyWhenItHasTheFocus) {
    Show();
    struct Row { const char* name; HWND target; WPARAM key; std::initializer_list<int> held; bool clicks; };
    const Row rows[] = {
        {"Enter on the button", button1, VK_RETURN, {}, true},
        {"Space on the button", button1, VK_SPACE, {}, true},
        {"Shift+Enter on the button", button1, VK_RETURN, {VK_SHIFT}, false},
        {"Ctrl+Enter on the button", button1, VK_RETURN, {VK_CONTROL}, false},
        {"Enter in the input box", memo1, VK_RETURN, {}, false},
        {"Enter in the output box", memo2, VK_RETURN, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One letter with a known code: a press shows as \192 in the output, and the absence of
        // that code means no press.
        SetText(memo1, L"А");
        SetText(memo2, L"");
        SetFocus(row.target);
        {
            // The inner scope keeps the modifiers down while PostKey runs the queue and releases
            // them before the result is read.
            HeldKeys held(row.held);
            PostKey(row.target, row.key);
        }
        Seam().ProcessMessages();
        // Searches for the code instead of comparing the whole text, because Enter in the output
        // box puts a line break there without any press.
        EXPECT_EQ(WindowText(memo2).find(L"\\192") != std::wstring::npos, row.clicks) << "output: " << WindowText(memo2).size();
    }
}

TEST_F(Window, TabMovesTheFocusInTabOrder) {
    Show();
    EXPECT_EQ(GetFocus(), memo1) << "the focus starts in the input box";
    struct Row { const char* name; HWND from; bool shift; HWND to; };
    const Row rows[] = {
        {"input box to button", memo1, false, button1},
        {"button to output box", button1, false, memo2},
        {"output box wraps round to the input box", memo2, false, memo1},
        {"Shift+Tab goes back", memo1, true, memo2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The starting focus is set for each row, so a wrong move in one row does not spoil the
        // next.
        SetFocus(row.from);
        if (row.shift) {
            HeldKeys held({VK_SHIFT});
            PostKey(row.from, VK_TAB);
        } else {
            PostKey(row.from, VK_TAB);
        }
        EXPECT_EQ(GetFocus(), row.to);
    }
    // A multi-line edit would take a Tab character as text, so an empty box shows that the key was
    // spent on moving the focus.
    EXPECT_EQ(WindowText(memo1), L"") << "Tab inserts nothing";
}

// Makes an edit control refuse every non-empty text, as a full one would.
LRESULT CALLBACK RefusingEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"original"));
    // Null and empty texts pass through, so clearing the output still works and only the write of
    // the result fails. FALSE is how WM_SETTEXT reports failure.
    if (message == WM_SETTEXT && lParam && *reinterpret_cast<const wchar_t*>(lParam)) return FALSE;
    // The saved value may be a handle rather than a plain address, so it has to be called through
    // CallWindowProcW.
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

TEST_F(Window, HandlerErrorsShowInTheErrorBoxAndTheProgramGoesOn) {
    auto& shown = RecordErrorBoxes();
    struct Row { const char* name; std::wstring input; bool refuse; std::wstring text; };
    const Row rows[] = {
        {"the output box refuses the text", L"А", true, L"Text exceeds memo capacity."},
        {"a character with no windows-1251 form", L"ab\r\nc日", false,
         L"line 2, column 2: U+65E5 has no windows-1251 form."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reference is to the recorder's one list, which would otherwise still hold the
        // previous row's box.
        shown.clear();
        SetText(memo1, row.input);
        SetText(memo2, L"old output");
        auto original = GetWindowLongPtrW(memo2, GWLP_WNDPROC);
        if (row.refuse) {
            // The property must be there before the procedure is swapped, because RefusingEdit
            // looks it up for each message it gets.
            SetPropW(memo2, L"original", reinterpret_cast<HANDLE>(original));
            SetWindowLongPtrW(memo2, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingEdit));
        }
        Click(button1);
        // Puts the real procedure back before the second press; where nothing was swapped it
        // writes the same value again.
        SetWindowLongPtrW(memo2, GWLP_WNDPROC, original);
        // An assertion that stops the test, since shown[0] is read next.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(Wide(shown[0].first), Title);
        EXPECT_EQ(Wide(shown[0].second), row.text);
        EXPECT_EQ(WindowText(memo2), L"") << "the output was cleared first and nothing written after";

        SetText(memo1, L"я");
        Click(button1);
        EXPECT_EQ(WindowText(memo2), L"\\255") << "the next press works as before";
    }
}

// Watches for a message box of this thread; once it is up, notes what it
// shows and presses OK. The box is read from a timer of its own modal loop,
// because it may be activated before its texts and buttons are set.
struct SeenBox {
    std::wstring caption, text;
    // Stays null when the box has no owner.
    HWND owner{};
    bool hasOk{}, hasCancel{}, hasIcon{};
    // Noted while the box is up, because the windows are enabled again once it closes.
    bool formEnabled{}, appEnabled{};
};
// Hook and timer callbacks get no pointer from their caller, so the test hands them its data
// through these globals.
SeenBox* seenBox = nullptr;
HWND watchedForm = nullptr;
HWND watchedApp = nullptr;
HWND openBox = nullptr;

void CALLBACK ReadBox(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer set with SetTimer repeats until it is killed, and one reading is enough.
    KillTimer(nullptr, timer);
    HWND box = openBox;
    if (!box || !seenBox) return;
    seenBox->caption = WindowText(box);
    seenBox->text = WindowText(GetDlgItem(box, 0xFFFF));
    seenBox->owner = GetWindow(box, GW_OWNER);
    seenBox->hasOk = GetDlgItem(box, IDOK) != nullptr;
    // Either Cancel or No would mean that the box offers a choice beyond OK.
    seenBox->hasCancel = GetDlgItem(box, IDCANCEL) != nullptr || GetDlgItem(box, IDNO) != nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) seenBox->hasIcon = true;
    seenBox->formEnabled = IsWindowEnabled(watchedForm) != FALSE;
    seenBox->appEnabled = IsWindowEnabled(watchedApp) != FALSE;
    // Posted, so that the box closes after this function has finished reading it. That lets the
    // blocked call that opened the box return to the test.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Runs when a window of the thread is about to be activated. For a dialog it starts the timer,
// whose WM_TIMER the box's own modal loop delivers to ReadBox.
LRESULT CALLBACK WatchBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && seenBox) {
        auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16]{};
        GetClassNameW(box, className, 16);
        // #32770 is the system's dialog class, which message boxes use. The comparison with
        // openBox keeps a second activation of the same box from starting another timer.
        if (std::wstring(className) == L"#32770" && openBox != box) {
            openBox = box;
            SetTimer(nullptr, 0, 100, ReadBox);
        }
    }
    // The result is passed on as it comes, because a nonzero return would forbid the activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Window, TheRealErrorBoxes) {
    // Limited to this thread, so other programs' dialogs are not touched.
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchBox, nullptr, GetCurrentThreadId());
    watchedForm = formWindow;
    watchedApp = appWindow;

    {
        SCOPED_TRACE("before the form shows: task-modal, no owner");
        ShowWindow(appWindow, SW_HIDE);  // as it is until the loop first shows the main form
        SeenBox box;
        seenBox = &box;
        // Blocks until ReadBox has pressed OK, so the fields of box are filled in when it returns.
        Toolkit().ShowErrorBox(u"Application Error", u"Exception EReadError in module x.exe at 00001000.\r\nboom.\r\n");
        EXPECT_EQ(box.caption, L"Application Error");
        EXPECT_EQ(box.text, L"Exception EReadError in module x.exe at 00001000.\r\nboom.\r\n");
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_FALSE(box.appEnabled) << "every window of the program is disabled while it shows";
        EXPECT_TRUE(box.hasOk);
        EXPECT_FALSE(box.hasCancel);
        EXPECT_TRUE(box.hasIcon);
    }
    {
        SCOPED_TRACE("while the form is active: owned by it");
        Show();
        SetFocus(memo2);
        SeenBox box;
        seenBox = &box;
        // The exception's text has no full stop, but the box is expected to show one; the caption
        // is the application's title.
        platform::Application->ShowException(platform::EInvalidOperation("Text exceeds memo capacity"));
        Seam().ProcessMessages();
        EXPECT_EQ(box.caption, Title);
        EXPECT_EQ(box.text, L"Text exceeds memo capacity.");
        EXPECT_EQ(box.owner, formWindow);
        EXPECT_FALSE(box.formEnabled);
        EXPECT_TRUE(box.hasOk);
        EXPECT_FALSE(box.hasCancel);
        // The form was disabled while the box was up and must take input again afterwards.
        EXPECT_TRUE(IsWindowEnabled(formWindow));
        EXPECT_EQ(GetFocus(), memo2) << "the focus returns where it was";
    }
    // Cleared before the hook is removed, so that a late callback finds null and not a pointer to
    // a box that has gone out of scope.
    seenBox = nullptr;
    UnhookWindowsHookEx(hook);
}

// The rows run one after another on the same form: show it, check it, close it through the loop,
// then put it back for the next row.
TEST_F(Window, ShowCommandsAndClosing) {
    enum class Closer { Form, ApplicationWindow };
    struct Row {
        const char* name;
        platform::ShowCommand show;
        bool formShown;
        bool maximized;
        bool appMinimized;
        Closer closer;
    };
    const Row rows[] = {
        {"normal", platform::ShowCommand::Normal, true, false, false, Closer::Form},
        {"maximised", platform::ShowCommand::Maximized, true, true, false, Closer::Form},
        {"minimised without activating", platform::ShowCommand::MinimizedNoActivate, false, false, true, Closer::Form},
        {"closed from the taskbar button's menu", platform::ShowCommand::Normal, true, false, false,
         Closer::ApplicationWindow},
    };
    // Taken before the first showing, as the yardstick for all rows; even in the maximised form
    // the two boxes must neither move nor stretch.
    const RECT memo1Designed = PlaceOf(memo1);
    const RECT memo2Designed = PlaceOf(memo2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seam().ShowMainForm(static_cast<w32::Win32Form&>(form->Native()), row.show);
        Seam().ProcessMessages();
        EXPECT_EQ(IsWindowVisible(formWindow) != FALSE, row.formShown);
        EXPECT_EQ(IsZoomed(formWindow) != FALSE, row.maximized);
        EXPECT_EQ(IsIconic(appWindow) != FALSE, row.appMinimized);
        if (!row.formShown) {
            SendMessageW(appWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
            Seam().ProcessMessages();
            EXPECT_TRUE(IsWindowVisible(formWindow)) << "restoring the application shows the form";
        }
        EXPECT_EQ(GetFocus(), memo1);
        RECT memo1Place = PlaceOf(memo1);
        RECT memo2Place = PlaceOf(memo2);
        EXPECT_TRUE(EqualRect(&memo1Place, &memo1Designed)) << "controls keep their places";
        EXPECT_TRUE(EqualRect(&memo2Place, &memo2Designed));

        // Posted, so that the close is handled inside Loop below and is what makes it return.
        PostMessageW(row.closer == Closer::Form ? formWindow : appWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(Seam().Loop(), 0);
        EXPECT_FALSE(IsWindowVisible(formWindow));
        // Restoring undoes the maximised state for the next row but also makes the window visible,
        // so it is hidden again at once.
        ShowWindow(formWindow, SW_RESTORE);
        ShowWindow(formWindow, SW_HIDE);
    }
}

// Minimising the form is passed on to the application window: that one becomes iconic, while the
// form is hidden.
TEST_F(Window, MinimisingTheFormLeavesOnlyTheTaskbarButtonUntilRestored) {
    Show();
    SendMessageW(formWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Seam().ProcessMessages();
    EXPECT_FALSE(IsWindowVisible(formWindow));
    EXPECT_TRUE(IsIconic(appWindow));
    SendMessageW(appWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    Seam().ProcessMessages();
    EXPECT_TRUE(IsWindowVisible(formWindow));
    EXPECT_FALSE(IsIconic(appWindow));
    EXPECT_FALSE(IsIconic(formWindow));
}

// Needs no form: the start-up function throws, and RunProgram is expected to turn that into one
// recorded box and the exit code 1.
TEST(StartUp, AnErrorBeforeTheLoopShowsApplicationErrorAndExitsWithOne) {
    platform::RecordedErrorBoxes recorded(*platform::Application);
    int exitCode = platform::RunProgram(*platform::Application, [] { throw platform::EResNotFound("Resource TFORM2 not found"); });
    const auto& shown = recorded.Boxes;

    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Wide(shown[0].first), L"Application Error");
    const std::wstring text = Wide(shown[0].second);
    // The address after "at " is not fixed, so only the text before it and the ending after it are
    // compared.
    std::wstring module = L"Exception EResNotFound in module win32_test.exe at ";
    EXPECT_EQ(text.substr(0, module.size()), module);
    std::wstring ending = L".\r\nResource TFORM2 not found.\r\n";
    // Stops the test on a shorter text, for which the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

TEST(Screen, HasThePixelsPerInchTheRunWasSetUpFor) {
    // Zero means the option was not given; the font and place tests measure the screen themselves
    // and need no fixed value.
    if (!ExpectedPixelsPerInch) GTEST_SKIP() << "any screen will do";
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), ExpectedPixelsPerInch);
    ReleaseDC(nullptr, screen);
}

int main(int argc, char** argv) {
    // Takes GoogleTest's own options out of argv, so the loop below sees just what is left.
    testing::InitGoogleTest(&argc, argv);
    const std::string dpiOption = "--pixels-per-inch=";
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // rfind from position 0 tests for the prefix: "--pixels-per-inch=120" gives 120, and a
        // value that is not a number makes stoi throw. Any other argument is taken as the
        // executable, the last one winning.
        if (argument.rfind(dpiOption, 0) == 0) ExpectedPixelsPerInch = std::stoi(argument.substr(dpiOption.size()));
        else SmokeExecutable = argument;
    }
    // Must exist before the tests run and outlive them, because the fixture and helpers reach it
    // through platform::Application.
    platform::TApplication application(platform::CreateToolkit(argc, argv));
    // The same text as Title in TestSupport.h; change both together, or the caption checks fail.
    application.Title = "Ворнелик 0.9 by Quorvel";
    return RUN_ALL_TESTS();
}
