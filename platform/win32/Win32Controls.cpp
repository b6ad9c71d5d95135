// Win32Control and Win32Form: the standard controls and the top-level form window.
#include "platform/win32/Win32Toolkit.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "codepage/Unicode.h"

namespace platform::win32 {

namespace {

constexpr wchar_t FormClassName[] = L"VornelikForm";

std::u16string WindowText(HWND handle) {
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle, Wide(text.data()), static_cast<int>(text.size()))));
    return text;
}

struct ControlStyle {
    const wchar_t* ClassName;
    DWORD Style;
    DWORD ExStyle;
};

ControlStyle StyleOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
        // A label sizes itself to its caption, so it never needs to wrap.
        return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case ControlKind::Memo:
        // No ES_AUTOHSCROLL: lines wrap at the box's width. ES_WANTRETURN keeps
        // Enter a line break even if the form is ever run as a dialog.
        return {L"EDIT", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    }
    return {L"STATIC", 0, 0};
}

void RegisterFormClass(WNDPROC windowProc) {
    static const bool registered = [windowProc] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, L"MAINICON");
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = FormClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

HFONT CreateFormFont(const FontDesign& font) {
    return CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, Wide(codepage::Utf8ToUtf16(font.Name)));
}

// --- Win32Control -----------------------------------------------------------

Win32Control::Win32Control(HWND parent, const ControlDesign& design, HFONT font, int id)
    : kind_(design.Kind), tabOrder_(design.TabOrder), onClick_(design.OnClick) {
    ControlStyle style = StyleOf(design.Kind);
    const std::u16string caption = design.Kind == ControlKind::Memo ? std::u16string() : design.Caption;
    handle_ = CreateWindowExW(style.ExStyle, style.ClassName, Wide(caption),
                              WS_CHILD | WS_VISIBLE | style.Style, design.BoundsRect.Left, design.BoundsRect.Top,
                              design.BoundsRect.Width, design.BoundsRect.Height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Zero asks the edit control for the largest text it can hold.
    if (design.Kind == ControlKind::Memo) SendMessageW(handle_, EM_LIMITTEXT, 0, 0);
    if (design.Kind == ControlKind::Label) FitToCaption();
}

// A label keeps its top-left corner and takes the size its caption needs in
// its font, so a longer translation or a larger font never cuts it off.
void Win32Control::FitToCaption() {
    const std::u16string caption = Text();
    HDC dc = GetDC(handle_);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(handle_, WM_GETFONT, 0, 0)));
    RECT rect{};
    DrawTextW(dc, Wide(caption), static_cast<int>(caption.size()), &rect, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(handle_, dc);
    SetWindowPos(handle_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Win32Control::~Win32Control() {
    if (!IsWindow(handle_)) return;
    if (kind_ == ControlKind::Memo) ReleaseBuffer();
    DestroyWindow(handle_);
}

// Once its buffer has been asked for, an edit control may leave freeing it to
// the program; Wine's does. So before the box goes it is given an empty
// buffer of its own, which it frees, and the old one is freed here, as
// EM_SETHANDLE asks of whoever replaces a buffer.
void Win32Control::ReleaseBuffer() {
    const auto held = reinterpret_cast<HLOCAL>(SendMessageW(handle_, EM_GETHANDLE, 0, 0));
    HLOCAL empty = held ? LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(wchar_t)) : nullptr;
    if (!empty) return;
    SendMessageW(handle_, EM_SETHANDLE, reinterpret_cast<WPARAM>(empty), 0);
    LocalFree(held);
}

void Win32Control::SetBounds(const Bounds& bounds) {
    MoveWindow(handle_, bounds.Left, bounds.Top, bounds.Width, bounds.Height, TRUE);
}

Bounds Win32Control::GetBounds() const {
    RECT rect{};
    GetWindowRect(handle_, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::u16string Win32Control::Text() const { return WindowText(handle_); }

bool Win32Control::SetText(std::u16string_view text) {
    const bool set = SetWindowTextW(handle_, Wide(std::u16string(text))) != FALSE;
    if (kind_ == ControlKind::Label) FitToCaption();
    return set;
}

std::size_t Win32Control::Length() const { return static_cast<std::size_t>(GetWindowTextLengthW(handle_)); }

// The edit control's own buffer, read where it lies. The control keeps using
// it, so it is unlocked before the control gets another message.
void Win32Control::Lend(const std::function<void(std::u16string_view)>& read) const {
    const std::size_t length = Length();
    const auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(handle_, EM_GETHANDLE, 0, 0));
    const auto* text = buffer ? static_cast<const char16_t*>(LocalLock(buffer)) : nullptr;
    if (!text) {
        read(Text());
        return;
    }
    const std::unique_ptr<void, decltype(&LocalUnlock)> locked(buffer, &LocalUnlock);
    read({text, length});
}

bool Win32Control::Write(std::size_t total, const Pieces& next) {
    const std::unique_ptr<char16_t[]> text(new char16_t[total + 1]);
    std::size_t length = 0;
    while (const std::size_t written = next(text.get() + length, total - length)) length += written;
    text[length] = u'\0';
    // An edit control that cannot grow its buffer either fails the call or
    // keeps only part of the text; both are a refusal, and the box keeps its
    // old content rather than a truncated one. An empty text is never
    // refused, and an empty box has nothing to keep.
    const std::u16string before = length != 0 && Length() != 0 ? Text() : std::u16string();
    if (SetWindowTextW(handle_, Wide(text.get())) && Length() == length) return true;
    SetWindowTextW(handle_, Wide(before));
    return false;
}

void Win32Control::SetFocus() { ::SetFocus(handle_); }

void Win32Control::Click() const {
    if (onClick_) onClick_();
}

// --- Win32Form --------------------------------------------------------------

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = 0;

SIZE WindowSizeFor(int clientWidth, int clientHeight) {
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, FormStyle, FALSE, FormExStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

Win32Form::Win32Form(Win32Toolkit& toolkit, HWND owner, const FormDesign& design)
    : toolkit_(toolkit), owner_(owner) {
    RegisterFormClass(&Win32Form::WindowProc);
    font_ = CreateFormFont(design.Font);
    SIZE size = WindowSizeFor(design.ClientArea.Width, design.ClientArea.Height);
    handle_ = CreateWindowExW(FormExStyle, FormClassName, Wide(design.Caption), FormStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, size.cx, size.cy, owner, nullptr,
                              GetModuleHandleW(nullptr), this);
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

Win32Form::~Win32Form() {
    toolkit_.FormDestroyed(*this);
    // The messages a dying window still gets must not reach a half-destroyed form.
    if (IsWindow(handle_)) SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    controls_.clear();
    if (IsWindow(handle_)) DestroyWindow(handle_);
    DeleteObject(font_);
}

void Win32Form::SetBounds(const Bounds& bounds) {
    SIZE size = WindowSizeFor(bounds.Width, bounds.Height);
    SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Bounds Win32Form::GetBounds() const {
    RECT window{};
    RECT client{};
    GetWindowRect(handle_, &window);
    GetClientRect(handle_, &client);
    return {window.left, window.top, client.right, client.bottom};
}

std::u16string Win32Form::Text() const { return WindowText(handle_); }

bool Win32Form::SetText(std::u16string_view text) { return SetWindowTextW(handle_, Wide(std::u16string(text))) != FALSE; }

void Win32Form::SetFocus() { ::SetFocus(handle_); }

NativeControl& Win32Form::AddControl(const ControlDesign& design) {
    int id = static_cast<int>(controls_.size()) + 1;
    controls_.push_back(std::make_unique<Win32Control>(handle_, design, font_, id));
    return *controls_.back();
}

Win32Control* Win32Form::ControlOf(HWND handle) const {
    for (const auto& control : controls_)
        if (control->Handle() == handle) return control.get();
    return nullptr;
}

std::vector<Win32Control*> Win32Form::TabStops() const {
    std::vector<Win32Control*> stops;
    for (const auto& control : controls_)
        if (control->TabOrder() >= 0 && IsWindowVisible(control->Handle()) &&
            IsWindowEnabled(control->Handle()))
            stops.push_back(control.get());
    std::stable_sort(stops.begin(), stops.end(),
                     [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
    return stops;
}

bool Win32Form::FocusNext(HWND from, bool backwards) {
    std::vector<Win32Control*> stops = TabStops();
    if (stops.empty()) return false;
    auto at = std::find_if(stops.begin(), stops.end(), [&](auto* c) { return c->Handle() == from; });
    std::size_t count = stops.size();
    std::size_t index = at == stops.end() ? (backwards ? count - 1 : 0)
                        : backwards       ? (static_cast<std::size_t>(at - stops.begin()) + count - 1) % count
                                          : (static_cast<std::size_t>(at - stops.begin()) + 1) % count;
    stops[index]->SetFocus();
    return true;
}

void Win32Form::FocusFirst() { FocusNext(nullptr, false); }

void Win32Form::RememberFocus(HWND control) {
    if (control && IsChild(handle_, control)) lastFocus_ = control;
}

Win32Form* Win32Form::OfWindow(HWND handle) {
    HWND root = handle ? GetAncestor(handle, GA_ROOT) : nullptr;
    wchar_t className[std::size(FormClassName)]{};
    if (!root || !GetClassNameW(root, className, static_cast<int>(std::size(className))) ||
        std::wstring_view(className) != FormClassName)
        return nullptr;
    return reinterpret_cast<Win32Form*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* creating = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        creating->handle_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // A few messages come before WM_NCCREATE, when the form is not yet known.
    if (!form) return DefWindowProcW(hwnd, message, wParam, lParam);
    return form->OnMessage(message, wParam, lParam);
}

LRESULT Win32Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (Win32Control* control = ControlOf(reinterpret_cast<HWND>(lParam))) control->Click();
            return 0;
        }
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_ACTIVATE:
        // Like a dialog: the focus leaves with the form and comes back to the
        // same control, or to the first in tab order the first time.
        if (LOWORD(wParam) == WA_INACTIVE) {
            RememberFocus(GetFocus());
        } else if (!HIWORD(wParam)) {
            if (lastFocus_ && IsWindow(lastFocus_)) ::SetFocus(lastFocus_);
            else FocusFirst();
        }
        return 0;
    case WM_SETFOCUS:
        if (lastFocus_ && IsWindow(lastFocus_)) ::SetFocus(lastFocus_);
        else FocusFirst();
        return 0;
    case WM_SYSCOMMAND:
        // The application window carries the taskbar button, so minimising
        // the form minimises that window and hides the form until restored.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && owner_) {
            ShowWindow(owner_, SW_MINIMIZE);
            ShowWindow(handle_, SW_HIDE);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (OnClose) OnClose();
        ShowWindow(handle_, SW_HIDE);
        if (EndsLoopOnClose) PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
        return AnswerEndSession(message, wParam);
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

}  // namespace platform::win32
