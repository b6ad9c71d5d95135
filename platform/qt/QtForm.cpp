/*
 * Builds a top-level Qt window from a form design and fills it with labels, memos and buttons.
 * Each widget is created as a child of the window, which owns it, while the form keeps a wrapper
 * that only refers to the widget. Callers work through the wrappers, and a close event on the
 * window comes back to them through OnClose.
 */
#include "platform/qt/QtForm.h"

#include <QCloseEvent>
#include <algorithm>

#include "platform/qt/QtText.h"

namespace platform::qt {

QFont MakeFont(const FontDesign& design) {
    QFont font(QString::fromStdString(design.Name));
    // The sign is dropped, so -13 and 13 both give 13 pixels; zero becomes 1, because Qt accepts
    // only sizes above zero.
    font.setPixelSize(std::max(1, design.Height < 0 ? -design.Height : design.Height));
    return font;
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Runs before the base class handles the event, so the window still exists and is not yet
    // hidden.
    if (form_.OnClose) form_.OnClose();
    QWidget::closeEvent(event);
}

QtForm::QtForm(const FormDesign& design) : window_(std::make_unique<FormWindow>(*this)) {
    window_->setObjectName(QString::fromStdString(design.Name));
    window_->setWindowTitle(ToQString(design.Caption));
    // Child widgets inherit this font, and a label measures its caption with it, so it is set
    // before controls are added.
    window_->setFont(MakeFont(design.Font));
    // The window is the button face, as a dialog of the classic look is; set
    // on the palette, since a background role would pass to every control.
    QPalette colours = window_->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    window_->setPalette(colours);
    window_->setAutoFillBackground(true);
    window_->resize(design.ClientArea.Width, design.ClientArea.Height);
}

QtForm::~QtForm() {
    // The wrappers hold references to widgets that die with the window, so they go first.
    controls_.clear();
    window_.reset();
}

// Left and Top are ignored, as the window system places the form.
void QtForm::SetBounds(const Bounds& bounds) { window_->resize(bounds.Width, bounds.Height); }

Bounds QtForm::GetBounds() const {
    const QRect frame = window_->frameGeometry();
    // The position is that of the outer frame, but the size is the client area's, matching what
    // SetBounds takes.
    return {frame.x(), frame.y(), window_->width(), window_->height()};
}

std::u16string QtForm::Text() const { return ToU16(window_->windowTitle()); }

bool QtForm::SetText(std::u16string_view text) {
    window_->setWindowTitle(ToQString(text));
    return true;
}

void QtForm::SetFocus() { window_->activateWindow(); }

NativeControl& QtForm::AddControl(const ControlDesign& design) {
    std::unique_ptr<WidgetControl> control;
    QWidget* widget = nullptr;
    switch (design.Kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(window_.get());
            label->setTextFormat(Qt::PlainText);
            label->setMargin(0);
            label->setIndent(0);
            widget = label;
            control = std::make_unique<LabelControl>(*label);
            break;
        }
        case ControlKind::Memo: {
            auto* memo = new MemoWidget(window_.get());
            widget = memo;
            control = std::make_unique<MemoControl>(*memo);
            break;
        }
        case ControlKind::Button: {
            auto* button = new ButtonWidget(window_.get());
            // The handler arrives already guarded, so nothing is thrown into Qt.
            if (design.OnClick) QObject::connect(button, &QPushButton::clicked, button, [click = design.OnClick] { click(); });
            widget = button;
            control = std::make_unique<ButtonControl>(*button);
            break;
        }
    }
    widget->setObjectName(QString::fromStdString(design.Name));
    if (design.Kind != ControlKind::Memo) control->SetText(design.Caption);
    // Follows the caption, so that a label is sized to its final text; a label uses only the
    // corner of these bounds.
    control->SetBounds(design.BoundsRect);
    // Qt keeps a child hidden if it is added after its parent was shown, unless it is shown
    // itself.
    widget->show();
    if (design.TabOrder >= 0) {
        tabOrder_.emplace_back(design.TabOrder, widget);
        ChainTabOrder();
    }
    controls_.push_back(std::move(control));
    return *controls_.back();
}

void QtForm::ChainTabOrder() {
    // The whole chain is linked again after each addition, so controls may arrive in any order: 2,
    // 0, 1 ends as 0, 1, 2. Equal numbers keep the order in which they were added.
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);
}

}  // namespace platform::qt
