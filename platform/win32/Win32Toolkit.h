// Win32Toolkit: the form library's toolkit over plain user32 and gdi32 windows, in UTF-16 only.
#pragma once

#include "platform/Toolkit.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::win32 {

// Windows' wide characters are UTF-16 units, so the form library's strings
// are handed on as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

class Win32Form;
class Win32Toolkit;

// A child control: a static text, a multi-line edit or a push button. An
// edit control keeps CR LF line breaks and lends its text where it keeps it.
class Win32Control : public NativeControl, public MemoText {
public:
    Win32Control(HWND parent, const ControlDesign& design, HFONT font, int id);
    ~Win32Control() override;
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    void SetBounds(const Bounds& bounds) override;
    Bounds GetBounds() const override;
    std::u16string Text() const override;
    bool SetText(std::u16string_view text) override;
    void SetFocus() override;
    MemoText* Memo() override { return kind_ == ControlKind::Memo ? this : nullptr; }

    codepage::LineBreaks LineBreaks() const override { return codepage::LineBreaks::CrLf; }
    std::size_t Length() const override;
    void Lend(const std::function<void(std::u16string_view)>& read) const override;
    bool Write(std::size_t total, const Pieces& next) override;

    HWND Handle() const { return handle_; }
    ControlKind Kind() const { return kind_; }
    int TabOrder() const { return tabOrder_; }
    void Click() const;

private:
    void FitToCaption();
    void ReleaseBuffer();

    HWND handle_{};
    ControlKind kind_;
    int tabOrder_;
    std::function<void()> onClick_;
};

// A top-level form owned by the application window, so that the taskbar
// shows one button for the program whose text is the application title.
class Win32Form : public NativeForm {
public:
    Win32Form(Win32Toolkit& toolkit, HWND owner, const FormDesign& design);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    void SetBounds(const Bounds& bounds) override;
    Bounds GetBounds() const override;
    std::u16string Text() const override;
    bool SetText(std::u16string_view text) override;
    void SetFocus() override;
    NativeControl& AddControl(const ControlDesign& design) override;

    HWND Handle() const { return handle_; }
    // Tab and Shift+Tab walk the controls that take the focus, in tab order;
    // false when there is none to go to.
    bool FocusNext(HWND from, bool backwards);
    void FocusFirst();
    // Where the focus goes back to when the form is next activated.
    void RememberFocus(HWND control);
    Win32Control* ControlOf(HWND handle) const;
    // The form a window of ours belongs to, or null.
    static Win32Form* OfWindow(HWND handle);

    // Set while the form is the main form of a running loop, so that closing it ends the loop.
    bool EndsLoopOnClose = false;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    std::vector<Win32Control*> TabStops() const;

    Win32Toolkit& toolkit_;
    HWND handle_{};
    HWND owner_{};
    HFONT font_{};
    HWND lastFocus_{};
    std::vector<std::unique_ptr<Win32Control>> controls_;
};

// The application object's window system: the hidden application window,
// forms, the message loop and the message boxes.
class Win32Toolkit : public Toolkit {
public:
    Win32Toolkit();
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    std::optional<std::string> Resource(std::string_view name) override;
    int ScreenPixelsPerInch() override;
    int MeasureZeroHeight(const FontDesign& font) override;
    std::unique_ptr<NativeForm> CreateForm(const FormDesign& design) override;
    void SetTitle(std::u16string_view title) override;
    ShowCommand StartupShowCommand() override;
    int Run(NativeForm& mainForm, ShowCommand show) override;
    void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override;
    std::string ModuleFileName() override;
    std::uintptr_t ModuleBase() override;

    HWND ApplicationWindow() const { return appWindow_; }
    void FormDestroyed(const Win32Form& form);

private:
    friend class Win32TestSeam;
    // Run, in two halves.
    void ShowMainForm(Win32Form& mainForm, ShowCommand show);
    int Loop();
    // Takes and dispatches what is queued now, without waiting.
    void ProcessMessages();
    // The keys the forms handle themselves before a control sees them:
    // Tab moves the focus, Enter on a button clicks it. True when handled.
    bool HandleNavigationKey(const MSG& msg);
    static LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& msg);

    HWND appWindow_{};
    Win32Form* mainForm_{};
};

// What the window tests and the click benchmark may do that a program does
// not: show the main form and run the loop apart, so as to look at the form
// in between, and take what is queued without waiting.
class Win32TestSeam {
public:
    explicit Win32TestSeam(Win32Toolkit& toolkit) : toolkit_(toolkit) {}
    void ShowMainForm(Win32Form& mainForm, ShowCommand show) { toolkit_.ShowMainForm(mainForm, show); }
    int Loop() { return toolkit_.Loop(); }
    void ProcessMessages() { toolkit_.ProcessMessages(); }

private:
    Win32Toolkit& toolkit_;
};

// Builds the font the forms and the measurement share; the caller deletes it.
HFONT CreateFormFont(const FontDesign& font);

// Both top-level windows agree to the session ending and then exit with 0 at once.
LRESULT AnswerEndSession(UINT message, WPARAM wParam);

}  // namespace platform::win32
