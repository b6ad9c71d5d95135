// Toolkit: what a windowing toolkit must give the form library; Qt and Win32 each stand behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How the main form first appears, as the program was started.
enum class ShowCommand { Normal, Maximized, MinimizedNoActivate };

enum class ControlKind { Label, Memo, Button };

// Pixels of the parent's client area; for a form, Width and Height are the
// client size and Left and Top are left to the window system.
struct Bounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Height below zero is the character height in pixels, without internal
// leading, as the stored descriptions give it.
struct FontSpec {
    std::string Name;  // UTF-8
    int Height = 0;
};

// One native window or control. Texts are UTF-16 with CR LF line breaks,
// the way a Windows edit control holds them; a backend whose widgets use
// other line breaks converts at this edge.
class NativeControl {
public:
    virtual ~NativeControl() = default;
    virtual void SetBounds(const Bounds& bounds) = 0;
    virtual Bounds GetBounds() const = 0;
    virtual std::u16string Text() const = 0;
    // False when the control refuses the text (its capacity is exceeded);
    // it then keeps what it held.
    virtual bool SetText(std::u16string_view text) = 0;
    virtual void SetFocus() = 0;
};

struct ControlSpec {
    ControlKind Kind = ControlKind::Label;
    std::string Name;         // the field name, for tests and accessibility
    Bounds Place;             // already scaled; a label sizes itself to its
                              // caption from this corner, as it would on Windows
    std::u16string Caption;   // label and button text; memos start empty
    int TabOrder = -1;        // -1: takes no focus
    std::function<void()> OnClick;  // buttons only; already guarded against exceptions
};

struct FormSpec {
    std::string Name;
    std::u16string Caption;
    Bounds ClientArea;  // already scaled
    FontSpec Font;      // already scaled to the screen
};

// A top-level form; it owns the controls it creates.
class NativeForm : public NativeControl {
public:
    virtual NativeControl& AddControl(const ControlSpec& spec) = 0;
    // Called when the user closes the form (close box, system menu, Alt+F4).
    std::function<void()> OnClose;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Raw bytes of a resource the executable carries, or nothing.
    virtual std::optional<std::string> Resource(std::string_view name) = 0;
    virtual int ScreenPixelsPerInch() = 0;
    // Height in pixels of the character 0 drawn in that font.
    virtual int MeasureZeroHeight(const FontSpec& font) = 0;

    virtual std::unique_ptr<NativeForm> CreateForm(const FormSpec& spec) = 0;
    virtual void SetTitle(std::u16string_view title) = 0;
    virtual ShowCommand StartupShowCommand() = 0;
    // Shows the main form and dispatches events until it closes or the
    // session ends; returns the exit code.
    virtual int Run(NativeForm& mainForm, ShowCommand show) = 0;

    // The standard error box: OK only, error icon. Task-modal when no form
    // is there to own it.
    virtual void ShowErrorBox(std::u16string_view caption, std::u16string_view text) = 0;
    // The executable's file name without its folder, and where it is loaded,
    // for the start-up error text.
    virtual std::string ModuleFileName() = 0;
    virtual std::uintptr_t ModuleBase() = 0;
};

// The backend linked into this build.
std::unique_ptr<Toolkit> CreateToolkit(int& argc, char** argv);

}  // namespace platform
