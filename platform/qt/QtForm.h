// QtForm: a form as a top-level Qt window holding its controls at fixed places.
#pragma once

#include <QFont>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "platform/qt/QtControls.h"
#include "platform/Toolkit.h"

namespace platform::qt {

// The font a stored height stands for: below zero it is the character
// height without internal leading, which is Qt's pixel size.
QFont MakeFont(const FontDesign& font);

class QtForm;

// Tells the form when the user closes the window, whichever way.
class FormWindow : public QWidget {
public:
    explicit FormWindow(QtForm& form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QtForm& form_;
};

class QtForm : public NativeForm {
public:
    explicit QtForm(const FormDesign& design);
    ~QtForm() override;

    // Bounds of a form are its client area; placing it is left to the window system.
    void SetBounds(const Bounds& bounds) override;
    Bounds GetBounds() const override;
    std::u16string Text() const override;
    bool SetText(std::u16string_view text) override;
    void SetFocus() override;
    NativeControl& AddControl(const ControlDesign& design) override;

    QWidget& Window() const { return *window_; }

private:
    friend class FormWindow;
    void ChainTabOrder();

    std::unique_ptr<FormWindow> window_;
    // Declared after the window: they point into its widgets and go first.
    std::vector<std::unique_ptr<WidgetControl>> controls_;
    std::vector<std::pair<int, QWidget*>> tabOrder_;
};

}  // namespace platform::qt
