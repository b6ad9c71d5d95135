// Toolkit: what a windowing toolkit must give the form library; Qt and Win32 each stand behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/Cp1251.h"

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
struct FontDesign {
    std::string Name;  // UTF-8
    int Height = 0;
};

// The text of a multi-line box. It stays in the control's own line-break
// form and passes to and from the control with no copy of the form
// library's own, so that it is converted once each way and crosses memory
// no more often than the control makes it.
class MemoText {
public:
    // Writes the next piece of a text at out, at most room units, and says
    // how many it wrote: 0 once the text is complete. Room for two units
    // always takes something.
    using Pieces = std::function<std::size_t(char16_t* out, std::size_t room)>;

    virtual ~MemoText() = default;
    virtual codepage::LineBreaks LineBreaks() const = 0;
    // In UTF-16 units, known without reading the text.
    virtual std::size_t Length() const = 0;
    // Calls read with the whole text, valid for the length of the call.
    virtual void Lend(const std::function<void(std::u16string_view)>& read) const = 0;
    // Replaces the text with the one next writes, of at most total units.
    // The control asks for it in pieces of any size from two units up: the
    // whole at once into its own buffer, or a small buffer at a time that it
    // copies in while the piece is still in the cache. False when the control
    // refuses the text (its capacity is exceeded); it then keeps what it held.
    virtual bool Write(std::size_t total, const Pieces& next) = 0;
};

// A text already in UTF-16, as pieces for MemoText::Write; it must outlive them.
inline MemoText::Pieces PiecesOf(std::u16string_view text) {
    return [text](char16_t* out, std::size_t room) mutable {
        const std::size_t written = text.copy(out, room);
        text.remove_prefix(written);
        return written;
    };
}

// One native window or control. Captions are UTF-16; a caption's line
// breaks are CR LF, and a backend whose widgets use LF converts at this edge.
class NativeControl {
public:
    virtual ~NativeControl() = default;
    virtual void SetBounds(const Bounds& bounds) = 0;
    virtual Bounds GetBounds() const = 0;
    virtual std::u16string Text() const = 0;
    virtual bool SetText(std::u16string_view text) = 0;
    virtual void SetFocus() = 0;
    // The text of a multi-line box; null for every other control.
    virtual MemoText* Memo() { return nullptr; }
};

struct ControlDesign {
    ControlKind Kind = ControlKind::Label;
    std::string Name;         // the field name, for tests and accessibility
    Bounds BoundsRect;        // already scaled; a label sizes itself to its
                              // caption from this corner, as it would on Windows
    std::u16string Caption;   // label and button text; memos start empty
    int TabOrder = -1;        // -1: takes no focus
    std::function<void()> OnClick;  // buttons only; already guarded against exceptions
};

struct FormDesign {
    std::string Name;
    std::u16string Caption;
    Bounds ClientArea;  // already scaled
    FontDesign Font;    // already scaled to the screen
};

// A top-level form; it owns the controls it creates.
class NativeForm : public NativeControl {
public:
    virtual NativeControl& AddControl(const ControlDesign& design) = 0;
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
    virtual int MeasureZeroHeight(const FontDesign& font) = 0;

    virtual std::unique_ptr<NativeForm> CreateForm(const FormDesign& design) = 0;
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
