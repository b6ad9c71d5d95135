// QtControls: the label, the multi-line box and the push button as Qt widgets.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstddef>

#include "platform/Toolkit.h"

namespace platform::qt {

// The box of a Windows form: wraps at its width, shows no scroll bars, lets
// Tab move the focus, hides its selection while unfocused.
class MemoWidget : public QPlainTextEdit {
public:
    explicit MemoWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Enter with no Shift, Ctrl or Alt clicks the focused button, as Space does;
// Qt gives that only to buttons in dialogs.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The common part: place, size and focus of any widget.
class WidgetControl : public NativeControl {
public:
    explicit WidgetControl(QWidget& widget) : widget_(widget) {}
    void SetBounds(const Bounds& bounds) override;
    Bounds GetBounds() const override;
    void SetFocus() override;
    QWidget& Widget() const { return widget_; }

private:
    QWidget& widget_;
};

class LabelControl : public WidgetControl {
public:
    explicit LabelControl(QLabel& label) : WidgetControl(label), label_(label) {}
    std::u16string Text() const override;
    // A label sizes itself to its caption, keeping its top-left corner.
    bool SetText(std::u16string_view text) override;
    void SetBounds(const Bounds& bounds) override;

private:
    QLabel& label_;
};

class ButtonControl : public WidgetControl {
public:
    explicit ButtonControl(QPushButton& button) : WidgetControl(button), button_(button) {}
    std::u16string Text() const override;
    bool SetText(std::u16string_view text) override;

private:
    QPushButton& button_;
};

// The document keeps its own line breaks: U+2029 between paragraphs.
class MemoControl : public WidgetControl, public MemoText {
public:
    // A text document counts its positions in int, with one more for the
    // final paragraph end, so longer texts cannot be held.
    static constexpr std::size_t Capacity = 0x7FFFFFFE;
    // Units of a text taken at a time: 16 KB, which stay in the first-level cache.
    static constexpr std::size_t PieceSize = 8192;

    explicit MemoControl(MemoWidget& memo) : WidgetControl(memo), memo_(memo) {}
    std::u16string Text() const override;
    bool SetText(std::u16string_view text) override;
    MemoText* Memo() override { return this; }

    codepage::LineBreaks LineBreaks() const override { return codepage::LineBreaks::Separators; }
    std::size_t Length() const override;
    void Lend(const std::function<void(std::u16string_view)>& read) const override;
    bool Write(std::size_t total, const Pieces& next) override;

private:
    MemoWidget& memo_;
};

}  // namespace platform::qt
