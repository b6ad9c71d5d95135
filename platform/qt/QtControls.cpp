#include "platform/qt/QtControls.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <new>

#include "platform/qt/QtText.h"

namespace platform::qt {
namespace {

bool IsEnter(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

}  // namespace

MemoWidget::MemoWidget(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // An edit control draws each character on its own, with no kerning or
    // ligatures; skipping the shaper for such text keeps a keystroke in a
    // long paragraph fast.
    QFont plain = font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    plain.setKerning(false);
    setFont(plain);
    // An unfocused box shows its selection as plain text.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);
}

// Every Enter, Shift+Enter included, starts a new paragraph, so each line
// break typed reads back as CR LF; Alt+Enter is left to the window.
void MemoWidget::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event) && !(event->modifiers() & Qt::AltModifier) && !isReadOnly()) {
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (IsEnter(*event) && held == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void WidgetControl::SetBounds(const Bounds& bounds) {
    widget_.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

Bounds WidgetControl::GetBounds() const {
    const QRect place = widget_.geometry();
    return {place.x(), place.y(), place.width(), place.height()};
}

void WidgetControl::SetFocus() { widget_.setFocus(Qt::OtherFocusReason); }

std::u16string LabelControl::Text() const { return ToU16(label_.text()); }

bool LabelControl::SetText(std::u16string_view text) {
    label_.setText(WithLineFeeds(text));
    label_.resize(label_.sizeHint());
    return true;
}

void LabelControl::SetBounds(const Bounds& bounds) {
    label_.move(bounds.Left, bounds.Top);
    label_.resize(label_.sizeHint());
}

std::u16string ButtonControl::Text() const { return ToU16(button_.text()); }

bool ButtonControl::SetText(std::u16string_view text) {
    button_.setText(ToQString(text));
    return true;
}

std::u16string MemoControl::Text() const {
    std::u16string text;
    Lend([&text](std::u16string_view held) { text = held; });
    return text;
}

bool MemoControl::SetText(std::u16string_view text) { return Write(text.size(), PiecesOf(text)); }

// The final paragraph end is not part of the text.
std::size_t MemoControl::Length() const { return static_cast<std::size_t>(memo_.document()->characterCount() - 1); }

// The raw document text: the plain-text view would turn every no-break
// space into a space and so change the windows-1251 bytes.
void MemoControl::Lend(const std::function<void(std::u16string_view)>& read) const {
    const QString raw = memo_.document()->toRawText();
    read({reinterpret_cast<const char16_t*>(raw.utf16()), static_cast<std::size_t>(raw.size())});
}

// A document takes its text only as a whole QString, which it then copies.
// So the text comes in pieces the size of the first-level cache, each copied
// in while it is still there, and crosses memory once. The first piece goes
// in as any new text does: that empties the box, its undo history and its
// modified flag and puts the cursor at the start. The rest is appended in
// one edit, laid out once, and is no more to be undone than the first.
bool MemoControl::Write(std::size_t total, const Pieces& next) {
    if (total > Capacity) return false;
    bool started = false;
    try {
        const std::size_t room = std::min(total, PieceSize);
        QString piece;
        const auto fill = [&] {
            piece.resize(static_cast<qsizetype>(room));
            piece.truncate(static_cast<qsizetype>(next(reinterpret_cast<char16_t*>(piece.data()), room)));
            return !piece.isEmpty();
        };
        fill();
        started = true;
        memo_.setPlainText(piece);
        if (!fill()) return true;
        QTextDocument& document = *memo_.document();
        const bool undo = document.isUndoRedoEnabled();
        document.setUndoRedoEnabled(false);
        QTextCursor end(&document);
        end.beginEditBlock();
        end.movePosition(QTextCursor::End);
        do end.insertText(piece);
        while (fill());
        end.endEditBlock();
        document.setUndoRedoEnabled(undo);
        document.setModified(false);
    } catch (const std::bad_alloc&) {
        // Out of memory part way: a part of the text must not pass for the whole.
        if (started) memo_.clear();
        return false;
    }
    return true;
}

}  // namespace platform::qt
