// Win32Toolkit: the application window, the message loop, resources and message boxes.
#include "platform/win32/Win32Toolkit.h"

#include "codepage/Unicode.h"

namespace platform::win32 {

namespace {

// Runs the Win32 side of the program around one zero-sized application window that owns the forms
// and stands for them on the taskbar. Run shows the main form and pumps messages in Loop; Loop and
// ProcessMessages both pass messages through Dispatch, which tries keyboard navigation before
// normal delivery. The pointer mainForm_ links the parts: ShowMainForm sets it, AppWindowProc
// forwards close, restore and activation through it, and FormDestroyed clears it. The main form's
// close handler posts the quit message that ends Loop.
constexpr wchar_t AppClassName[] = L"VornelikApplication";

// Null until the constructor has stored the pointer, so messages that arrive while the window is
// being created find no toolkit; AppWindowProc then falls back to default handling.
Win32Toolkit* ToolkitOf(HWND hwnd) {
    return reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void RegisterAppClass(WNDPROC windowProc) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.lpszClassName = AppClassName;
    RegisterClassExW(&windowClass);
}

}  // namespace

Win32Toolkit::Win32Toolkit() {
    RegisterAppClass(&Win32Toolkit::AppWindowProc);
    // Visible but of no size: it carries the taskbar button and owns the
    // forms, and its text is the application title.
    int left = GetSystemMetrics(SM_CXSCREEN) / 2;
    int top = GetSystemMetrics(SM_CYSCREEN) / 2;
    appWindow_ = CreateWindowExW(0, AppClassName, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS |
                                 WS_SYSMENU | WS_MINIMIZEBOX, left, top, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(appWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Toolkit::~Win32Toolkit() {
    if (IsWindow(appWindow_)) DestroyWindow(appWindow_);
}

std::optional<std::string> Win32Toolkit::Resource(std::string_view name) {
    // Widens byte by byte without decoding, which is right for ASCII names only.
    std::wstring wideName(name.begin(), name.end());
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, wideName.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    // The length comes from the resource itself, so zero bytes inside the data are kept.
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

int Win32Toolkit::ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixelsPerInch;
}

int Win32Toolkit::MeasureZeroHeight(const FontDesign& font) {
    HDC screen = GetDC(nullptr);
    HFONT measured = CreateFormFont(font);
    HGDIOBJ previous = SelectObject(screen, measured);
    SIZE size{};
    GetTextExtentPoint32W(screen, L"0", 1, &size);
    // A font must not be deleted while a device context still has it selected, so the previous one
    // goes back first.
    SelectObject(screen, previous);
    DeleteObject(measured);
    ReleaseDC(nullptr, screen);
    return size.cy;
}

std::unique_ptr<NativeForm> Win32Toolkit::CreateForm(const FormDesign& design) {
    return std::make_unique<Win32Form>(*this, appWindow_, design);
}

// Called from the form's destructor. Forgetting the main form here keeps AppWindowProc and Loop
// from using a dead pointer; destroying another form changes nothing.
void Win32Toolkit::FormDestroyed(const Win32Form& form) {
    if (mainForm_ == &form) mainForm_ = nullptr;
}

void Win32Toolkit::SetTitle(std::u16string_view title) {
    SetWindowTextW(appWindow_, Wide(std::u16string(title)));
}

ShowCommand Win32Toolkit::StartupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Without this flag wShowWindow holds no meaningful value.
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return ShowCommand::Normal;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED: return ShowCommand::Maximized;
    case SW_SHOWMINNOACTIVE: return ShowCommand::MinimizedNoActivate;
    default: return ShowCommand::Normal;
    }
}

int Win32Toolkit::Run(NativeForm& mainForm, ShowCommand show) {
    ShowMainForm(static_cast<Win32Form&>(mainForm), show);
    return Loop();
}

void Win32Toolkit::ShowMainForm(Win32Form& mainForm, ShowCommand show) {
    mainForm_ = &mainForm;
    // Only a form with this flag posts the quit message when closed, so closing a secondary form
    // leaves the loop running.
    mainForm.EndsLoopOnClose = true;
    switch (show) {
    case ShowCommand::Normal:
        ShowWindow(appWindow_, SW_SHOWNORMAL);
        ShowWindow(mainForm.Handle(), SW_SHOWNORMAL);
        break;
    case ShowCommand::Maximized:
        ShowWindow(appWindow_, SW_SHOWNORMAL);
        ShowWindow(mainForm.Handle(), SW_SHOWMAXIMIZED);
        break;
    case ShowCommand::MinimizedNoActivate:
        // Only the taskbar button shows; restoring it brings the form back.
        ShowWindow(appWindow_, SW_SHOWMINNOACTIVE);
        // Leaves before the foreground and focus calls, because the form is still hidden; the
        // SC_RESTORE case in AppWindowProc shows it later.
        return;
    }
    SetForegroundWindow(mainForm.Handle());
    // Showing the form may already have focused a control through its WM_ACTIVATE handler; that
    // choice is kept.
    if (!GetFocus() || !IsChild(mainForm.Handle(), GetFocus())) mainForm.FocusFirst();
}

int Win32Toolkit::Loop() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
    // The pointer is null if the form was destroyed while the loop ran. A surviving form loses the
    // flag, so a later close cannot post a stray quit message.
    if (mainForm_) mainForm_->EndsLoopOnClose = false;
    // Clean-up at exit hides what is still on screen before the forms go.
    ShowWindow(appWindow_, SW_HIDE);
    // GetMessageW also ends the loop with -1 on an error; the last message is then not WM_QUIT and
    // the exit code is 0.
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

void Win32Toolkit::ProcessMessages() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Peeking has removed the quit message, so it is posted again with the same exit code
            // for the outer Loop to find. Returning at once matters: another peek here would fetch
            // it again without end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

void Win32Toolkit::Dispatch(MSG& msg) {
    // A key used for navigation is never translated, so no WM_CHAR follows and Tab does not also
    // land as a character in a memo.
    if (HandleNavigationKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool Win32Toolkit::HandleNavigationKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    Win32Form* form = Win32Form::OfWindow(msg.hwnd);
    if (!form) return false;
    if (msg.wParam == VK_TAB && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU))
        return form->FocusNext(msg.hwnd, KeyDown(VK_SHIFT));
    // Enter presses a focused button; in an edit box it stays a line break.
    if (msg.wParam == VK_RETURN && !KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
        Win32Control* control = form->ControlOf(msg.hwnd);
        if (control && control->Kind() == ControlKind::Button) {
            control->Click();
            return true;
        }
    }
    return false;
}

void Win32Toolkit::ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
    // MessageBoxW needs zero-terminated text, which a view does not promise.
    const std::u16string boxCaption(caption), boxText(text);
    HWND owner = GetActiveWindow();
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    UINT flags = MB_OK | MB_ICONERROR;
    // With no window on screen to own it, the box disables every window of the thread.
    if (!owner) flags |= MB_TASKMODAL;
    // Disabling the owner takes the focus away; it comes back to the same control.
    HWND focus = GetFocus();
    Win32Form* form = Win32Form::OfWindow(focus);
    if (form) form->RememberFocus(focus);
    MessageBoxW(owner, Wide(boxText), Wide(boxCaption), flags);
    // The focus goes back only if its window survived and its top-level window is active again;
    // otherwise SetFocus would pull activation away from another window.
    if (focus && IsWindow(focus) && GetActiveWindow() == GetAncestor(focus, GA_ROOT)) ::SetFocus(focus);
}

std::string Win32Toolkit::ModuleFileName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path returns the full buffer size, so only a smaller length proves that it
        // fitted. A 300-character path fills the first 260, the buffer doubles to 520, and the
        // next call returns 300. A failed call returns 0 and yields an empty name.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return codepage::Utf16ToUtf8(std::u16string(name.begin(), name.end()));
}

std::uintptr_t Win32Toolkit::ModuleBase() {
    return reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
}

LRESULT CALLBACK Win32Toolkit::AppWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Toolkit* toolkit = ToolkitOf(hwnd);
    Win32Form* mainForm = toolkit ? toolkit->mainForm_ : nullptr;
    switch (message) {
    case WM_CLOSE:
        // Closing the taskbar button closes the main form, which ends the loop.
        if (mainForm) PostMessageW(mainForm->Handle(), WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so 0xF122 must still match
        // SC_RESTORE, 0xF120. Default handling runs first to restore the owner before its form is
        // shown.
        if ((wParam & 0xFFF0) == SC_RESTORE && mainForm && IsIconic(hwnd)) {
            LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
            ShowWindow(mainForm->Handle(), SW_SHOW);
            SetForegroundWindow(mainForm->Handle());
            return result;
        }
        break;
    case WM_ACTIVATE:
        // The application window is never where the user works: pass the
        // activation on to the form.
        if (LOWORD(wParam) != WA_INACTIVE && mainForm && IsWindowVisible(mainForm->Handle())) {
            SetActiveWindow(mainForm->Handle());
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
        return AnswerEndSession(message, wParam);
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Shared by the application window and the forms. The query is always agreed to; a WM_ENDSESSION
// with zero wParam means the session goes on after all, so the program does too.
LRESULT AnswerEndSession(UINT message, WPARAM wParam) {
    if (message == WM_QUERYENDSESSION) return TRUE;
    // The session ends: leave at once, saving nothing and closing nothing.
    if (wParam) ExitProcess(0);
    return 0;
}

}  // namespace platform::win32

namespace platform {

std::unique_ptr<Toolkit> CreateToolkit(int& /*argc*/, char** /*argv*/) {
    return std::make_unique<win32::Win32Toolkit>();
}

}  // namespace platform
