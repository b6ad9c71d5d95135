// Application: the application object that owns the forms, runs the event loop and shows errors.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Forms.h"
#include "platform/Toolkit.h"

namespace platform {

class TApplication : public TComponent {
public:
    // Becomes the global Application unless one is already there.
    explicit TApplication(std::unique_ptr<Toolkit> toolkit);
    ~TApplication() override;
    std::string ClassName() const override { return "TApplication"; }

    // There is no start-up hook to run; the step stays so that a program's
    // start reads the same on every backend.
    void Initialize() {}

    // Assigning a UTF-8 text sets the title of the task button and the
    // caption of the error box.
    class TTitle {
    public:
        explicit TTitle(TApplication& application) : application_(application) {}
        TTitle& operator=(std::string_view utf8);
        std::u16string Text() const;  // the executable's name while no title is set

    private:
        TApplication& application_;
        std::u16string text_;
    };
    TTitle Title{*this};

    // Stores the new form in Reference before building it, so the form's
    // own code can already reach it through its global; clears Reference
    // and lets the error go on when building fails. The first form created
    // is the main form.
    template <class T>
    void CreateForm(T*& Reference);
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form as the program was started and runs the event loop
    // until it closes.
    void Run();
    void Run(ShowCommand show);

    // The error box for an error that escaped a handler: the message with a
    // full stop added by the rule below, OK only, the title as caption.
    void ShowException(const std::exception& error);
    // Shows the exception being handled; call it only inside a catch block.
    void HandleException() noexcept;
    // Every handler a form binds runs inside this, because the event loop
    // of a toolkit must not be unwound by an exception.
    void Invoke(const std::function<void()>& handler) noexcept;

    Toolkit& Backend() const { return *toolkit_; }

    // The toolkit's error box, OK only, and its height of "0" in a font,
    // unless a test has put its own in place (below).
    void ErrorBox(std::u16string_view caption, std::u16string_view text);
    int MeasureZeroHeight(const FontDesign& font) const;

private:
    friend class RecordedErrorBoxes;
    friend class FixedZeroHeight;
    void AdoptForm(TForm* form, std::function<void()> clearReference);

    std::unique_ptr<Toolkit> toolkit_;
    class RecordedErrorBoxes* recordedBoxes_ = nullptr;
    int fixedZeroHeight_ = 0;
    TForm* mainForm_ = nullptr;
    std::vector<std::function<void()>> clearReferences_;
};

// The application of the running program.
extern TApplication* Application;

// For tests, as long as it lives: the application's error boxes are kept
// here, caption and text, instead of shown.
class RecordedErrorBoxes {
public:
    explicit RecordedErrorBoxes(TApplication& application);
    ~RecordedErrorBoxes();
    RecordedErrorBoxes(const RecordedErrorBoxes&) = delete;
    RecordedErrorBoxes& operator=(const RecordedErrorBoxes&) = delete;

    std::vector<std::pair<std::u16string, std::u16string>> Boxes;

private:
    TApplication& application_;
    RecordedErrorBoxes* previous_;
};

// For tests, as long as it lives: forms are laid out as if "0" measured
// this height in their font.
class FixedZeroHeight {
public:
    FixedZeroHeight(TApplication& application, int height);
    ~FixedZeroHeight();
    FixedZeroHeight(const FixedZeroHeight&) = delete;
    FixedZeroHeight& operator=(const FixedZeroHeight&) = delete;

private:
    TApplication& application_;
    int previous_;
};

// A message as the standard error box shows it: a full stop is added when
// the message is not empty and its last character's code is above that of
// the full stop, so ".", "!", ",", ")" and " " get none.
std::u16string WithFullStop(std::u16string message);

template <class T>
void TApplication::CreateForm(T*& Reference) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Storage first, so Reference names the form while it is being built;
    // the delete that later ends it pairs with this allocation.
    void* memory = ::operator new(sizeof(T));
    Reference = static_cast<T*>(memory);
    T* form = nullptr;
    try {
        form = ::new (memory) T(*this);
    } catch (...) {
        Reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    AdoptForm(form, [&Reference] { Reference = nullptr; });
}

}  // namespace platform
