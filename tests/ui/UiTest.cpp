// Tests of the main window as the user meets it: loaded from TFORM1, typed into, clicked.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtForm.h"
#include "platform/StartUp.h"
#include "tests/support/FakeToolkit.h"
#include "tests/ui/FailingAllocation.h"
#include "ui/Unit1.h"

using namespace platform;

namespace {

// Runs the main form against two toolkits: real Qt widgets for what the user sees and presses, and
// the fake one where a box must refuse a text or every allocation must fail in turn. main creates
// the application first, because the window helpers reach it through the global Application. Tests
// that need a message loop or a failing start build an application of their own from the arguments
// kept here. A typical test fills the first memo, clicks the button and compares the second memo
// and the recorded error boxes. Memory failures are armed only inside the button's handler, so Qt
// and the test code around it still get their memory.
int Argc = 0;
char** Argv = nullptr;

// The dynamic_cast throws std::bad_cast when the control is not backed by a Qt widget. The
// static_cast to W is unchecked, so W must be a class the widget really has.
template <class W>
W& WidgetOf(const TControl& control) {
    return static_cast<W&>(dynamic_cast<qt::WidgetControl&>(*control.Native()).Widget());
}

QWidget& WindowOf(const TForm& form) { return dynamic_cast<qt::QtForm&>(form.Native()).Window(); }

QRect Rect(const Bounds& b) { return {b.Left, b.Top, b.Width, b.Height}; }

// A form whose stored description names a property no form has.
class TBrokenForm : public TForm {
public:
    // The description is read during construction, so its error leaves no finished form behind and
    // the pointer given to CreateForm stays null.
    explicit TBrokenForm(TComponent& Owner) : TForm(Owner, "TBrokenForm") { ReadResource(); }
};

// Each test gets a fresh window and reads the error boxes instead of showing them.
struct Window {
    // Declared before the form, so it is in place while the form is built and outlives it.
    RecordedErrorBoxes recorded{*Application};
    std::vector<std::pair<std::u16string, std::u16string>>& boxes = recorded.Boxes;
    std::unique_ptr<TForm1> form;
    int clicks = 0;

    // With measured at 0 the real font is measured; any other value stands in for the measured
    // text height.
    explicit Window(int measured = 0) {
        {
            // The fixed height is needed only while the constructor scales the form, and ends with
            // this block.
            std::optional<FixedZeroHeight> fixed;
            if (measured) fixed.emplace(*Application, measured);
            form = std::make_unique<TForm1>(*Application);
        }
        // The form's own handler is copied before it is replaced. The wrapper counts first and
        // then calls it, so a click whose handler throws is counted as well. The wrapper holds
        // this, so a Window must stay where it was built.
        auto handler = form->Button1->OnClick;
        form->Button1->OnClick = [this, handler](TObject* Sender) {
            ++clicks;
            handler(Sender);
        };
    }
    // False when the window does not become active in time. Tests of focus and keys call this
    // first, since a widget gets the keyboard focus only in an active window.
    bool Show() {
        QWidget& window = WindowOf(*form);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QPlainTextEdit& Memo1() const { return WidgetOf<QPlainTextEdit>(*form->Memo1); }
    QPlainTextEdit& Memo2() const { return WidgetOf<QPlainTextEdit>(*form->Memo2); }
    QPushButton& Button1() const { return WidgetOf<QPushButton>(*form->Button1); }
    // The bytes as the form library gives them, in windows-1251, so the expected values are
    // written as bytes and not as QString.
    QByteArray Output() const { return QByteArray::fromStdString(form->Memo2->Text()); }
};

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

// The main window over a toolkit that can be told to refuse a text, with
// the same stored description the program carries.
struct FakeWindow {
    // The application below takes ownership; this pointer is kept so that the constructor can fill
    // in the resources, and is valid as long as the application is.
    fake::Toolkit* toolkit = new fake::Toolkit;
    TApplication application{std::unique_ptr<Toolkit>(toolkit)};
    RecordedErrorBoxes recorded{application};
    std::vector<std::pair<std::u16string, std::u16string>>& boxes = recorded.Boxes;
    TForm1* form = nullptr;

    FakeWindow() {
        // The fake starts with no resources, so the description is copied from the real backend
        // before CreateForm needs it.
        toolkit->Resources["TFORM1"] = *Application->Backend().Resource("TFORM1");
        // The error boxes carry this title as their caption, which the tests compare.
        application.Title = "Ворнелик 0.9 by Quorvel";
        application.CreateForm(form);
    }
    fake::Control& Memo1() const { return dynamic_cast<fake::Control&>(*form->Memo1->Native()); }
    fake::Control& Memo2() const { return dynamic_cast<fake::Control&>(*form->Memo2->Native()); }
};

// Allocations fail only while a click's handler runs.
class FailingHandler {
public:
    // Wraps the button's present handler for the lifetime of this object. Arm is called on every
    // click and sets up the failure, by count or by size.
    template <class Arm>
    FailingHandler(TForm1& form, Arm arm) : button_(*form.Button1), handler_(button_.OnClick) {
        button_.OnClick = [this, arm](TObject* Sender) {
            // Runs on a normal return and on an exception alike. It disarms before the exception
            // leaves the wrapper, so the code that catches it and reports the error can allocate
            // again. Struck keeps its answer after Stop.
            struct Disarm {
                ~Disarm() { failing_allocation::Stop(); }
            } disarm;
            arm();
            handler_(Sender);
        };
    }
    // Must run while the button still exists. Without it OnClick would keep a wrapper that points
    // at a destroyed object.
    ~FailingHandler() { button_.OnClick = handler_; }

private:
    TButton& button_;
    std::function<void(TObject*)> handler_;
};

// '\n' in a typed text stands for a press of Enter. Each character goes as a
// key with its text, as a keyboard layout would send it, Cyrillic included.
void Type(QWidget& widget, const QString& text) {
    for (const QChar c : text) {
        if (c == '\n') {
            QTest::keyClick(&widget, Qt::Key_Return);
        } else {
            // The key code is that of the capital letter while the text keeps its case: я (U+044F)
            // goes as key U+042F with the text я.
            QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace

// QTest::qExec runs each private slot as a test, and one with a _data partner once for each of its
// rows. A failed QCOMPARE or QVERIFY returns from the function it stands in, so later lines may
// rely on the checks before them.
class UiTest : public QObject {
    Q_OBJECT

private slots:
    void WindowAsLoaded_data() {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("scale");
        // The form was designed for a text height of 13, so measuring 13 keeps its sizes and
        // measuring 26 doubles them.
        QTest::newRow("designed text height") << 13 << 1;
        QTest::newRow("twice the text height") << 26 << 2;
    }
    void WindowAsLoaded() {
        QFETCH(int, measured);
        QFETCH(int, scale);
        Window w(measured);
        TForm1& form = *w.form;
        QCOMPARE(form.Name, std::string("Form1"));
        QCOMPARE(form.ClassName(), std::string("TForm1"));
        QCOMPARE(form.Caption(), std::string("Ворнелик 0.9 by Quorvel"));
        // At scale 2 the window is 1208 by 802.
        QCOMPARE(WindowOf(form).size(), QSize(604 * scale, 401 * scale));

        struct Expected {
            TControl* control;
            const char* name;
            const char* className;
            QRect place;
            int tabOrder;
        };
        // The rows stand in the order in which the form lists its controls, since they are matched
        // by index. A tab order of -1 marks the label, which takes no focus.
        const Expected controls[] = {
            {form.Label1, "Label1", "TLabel", {24, 24, 155, 13}, -1},
            {form.Memo1, "Memo1", "TMemo", {24, 56, 537, 105}, 0},
            {form.Button1, "Button1", "TButton", {24, 184, 105, 41}, 1},
            {form.Memo2, "Memo2", "TMemo", {24, 256, 545, 121}, 2},
        };
        const auto loaded = form.Controls();
        // Guards the loop below, which indexes the expected rows by the number of loaded controls.
        QCOMPARE(loaded.size(), std::size(controls));
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            const Expected& e = controls[i];
            QCOMPARE(loaded[i], e.control);
            QCOMPARE(e.control->Name, std::string(e.name));
            QCOMPARE(e.control->ClassName(), std::string(e.className));
            QCOMPARE(e.control->TabOrder(), e.tabOrder);
            const QRect place = Rect(e.control->BoundsRect());
            // Corner and size are both multiplied: at scale 2, Memo1 goes from 24, 56, 537, 105 to
            // 48, 112, 1074, 210.
            const QRect scaled(e.place.topLeft() * scale, e.place.size() * scale);
            // The label sizes itself to its caption, so only its corner is designed.
            if (e.control == form.Label1) QCOMPARE(place.topLeft(), scaled.topLeft());
            else QCOMPARE(place, scaled);
        }
        QCOMPARE(form.Label1->Caption(), std::string("Введите текст для кодировки"));
        QCOMPARE(form.Button1->Caption(), std::string("Кодировать!"));
        QVERIFY(form.Memo1->Text().empty());
        QVERIFY(form.Memo2->Text().empty());

        const QFont font = WindowOf(form).font();
        QCOMPARE(font.family(), QString("Tahoma"));
        // The font keeps its 11 pixels in both rows; only the places and sizes follow the measured
        // height.
        QCOMPARE(font.pixelSize(), 11);
        // A default or auto-default button could take an Enter meant for something else.
        QVERIFY(!w.Button1().isDefault() && !w.Button1().autoDefault());
        QCOMPARE(w.Memo1().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(w.Memo1().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(w.Memo2().lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(w.Memo1().tabChangesFocus() && !w.Memo2().isReadOnly());
        QCOMPARE(QApplication::windowIcon().availableSizes().size(), 8);
        // The version record the executable carries.
        QCOMPARE(QApplication::applicationName(), QString("Ворнелик"));
        QCOMPARE(QApplication::applicationVersion(), QString(VORNELIK_VERSION));
    }

    // Tahoma from the project's own set-up measures as the form was designed.
    void RealFontKeepsTheDesign() {
        Window w;
        // QFontInfo tells which font is really used, where font() alone would repeat the name that
        // was asked for even if another font had been substituted.
        QCOMPARE(QFontInfo(WindowOf(*w.form).font()).family(), QString("Tahoma"));
        QCOMPARE(WindowOf(*w.form).size(), QSize(604, 401));
        QCOMPARE(Rect(w.form->Memo2->BoundsRect()), QRect(24, 256, 545, 121));
    }

    void FocusStartsInMemo1AndTabFollowsTheOrder() {
        Window w;
        QVERIFY(w.Show());
        QCOMPARE(QApplication::focusWidget(), &w.Memo1());
        QTest::keyClick(&w.Memo1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &w.Button1());
        QTest::keyClick(&w.Button1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &w.Memo2());
        // Tab moved the focus and left no tab character in the box.
        QVERIFY(w.form->Memo1->Text().empty());
    }

    // A box shows its selection only while it has the focus.
    void SelectionHiddenWithoutFocus() {
        Window w;
        QVERIFY(w.Show());
        w.Memo1().setPlainText("selected text");
        w.Memo1().selectAll();
        const QColor highlight = w.Memo1().palette().color(QPalette::Active, QPalette::Highlight);
        // Draws the box and looks for one pixel of exactly the highlight colour, so it tests what
        // is painted and not what the cursor holds.
        const auto highlighted = [&] {
            const QImage image = w.Memo1().viewport()->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == highlight) return true;
            return false;
        };
        w.Memo1().setFocus();
        // The repaint comes through the event loop after the focus changes, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(highlighted());
        w.Memo2().setFocus();
        QTRY_VERIFY(!highlighted());
    }

    void ShowCommands_data() {
        QTest::addColumn<int>("show");
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << int(ShowCommand::Normal) << int(Qt::WindowNoState);
        QTest::newRow("maximised") << int(ShowCommand::Maximized) << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(ShowCommand::MinimizedNoActivate) << int(Qt::WindowMinimized);
    }
    // The loop shows the main form as it was told, controls at their designed places.
    void ShowCommands() {
        QFETCH(int, show);
        QFETCH(int, state);
        // A separate application, because Run needs a main form and a loop that this test can end.
        TApplication application(CreateToolkit(Argc, Argv));
        TForm1* form = nullptr;
        application.CreateForm(form);
        Qt::WindowStates seen;
        QRect memo2;
        // Looks once the loop runs and the window has taken the state it was
        // told, or gives up after a bound; then closes it, which ends the loop.
        QTimer::singleShot(0, [&] {
            const Qt::WindowStates told = show == int(ShowCommand::Maximized)  ? Qt::WindowMaximized
                                          : show == int(ShowCommand::Normal) ? Qt::WindowNoState
                                                                               : Qt::WindowMinimized;
            (void)QTest::qWaitFor([&] { return (WindowOf(*form).windowState() & ~Qt::WindowActive) == told; }, 5000);
            // The values are kept and compared after Run. A failed QCOMPARE in here would return
            // from the lambda alone, before the window is closed, and the loop would go on.
            seen = WindowOf(*form).windowState();
            memo2 = Rect(form->Memo2->BoundsRect());
            WindowOf(*form).close();
        });
        application.Run(ShowCommand(show));
        // Masked to the two states under test, so whether the window was active does not matter.
        QCOMPARE(int(seen & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
        QCOMPARE(memo2, QRect(24, 256, 545, 121));
    }

    void Button1Click_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("empty") << "" << QByteArray("") << QByteArray("");
        // П is CF in windows-1251, which is 207, so it is shown as \207; ASCII letters and signs
        // pass unchanged.
        QTest::newRow("sentence") << "Привет, world!" << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, world!")
                                  << QByteArray("\\207\\240\\232\\226\\229\\242, world!");
        // Enter is read back as CR LF, and both are escaped with three digits: 13 as \013, 10 as
        // \010.
        QTest::newRow("lines typed with Enter") << "ab\ncd" << QByteArray("ab\r\ncd") << QByteArray("ab\\013\\010cd");
        QTest::newRow("Enter after the last line") << "x\n" << QByteArray("x\r\n") << QByteArray("x\\013\\010");
        // The no-break space is A0, or 160. The literal is split after it because b is a
        // hexadecimal digit and would be taken into the escape.
        QTest::newRow("no-break space") << QString::fromUtf8("a\u00A0b") << QByteArray("a\xA0" "b")
                                        << QByteArray("a\\160b");
    }
    void Button1Click() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, shown);
        Window w;
        Type(w.Memo1(), typed);
        // Checked before the click, so a fault in reading the input is told apart from one in the
        // encoding.
        QCOMPARE(QByteArray::fromStdString(w.form->Memo1->Text()), read);
        QTest::mouseClick(&w.Button1(), Qt::LeftButton);
        QCOMPARE(w.clicks, 1);
        QCOMPARE(w.Output(), shown);
        // The click must leave the input as it was typed.
        QCOMPARE(QByteArray::fromStdString(w.form->Memo1->Text()), read);
        QVERIFY(w.boxes.empty());
    }

    void OutputIsReplacedNotAppended() {
        Window w;
        Type(w.Memo1(), "я1");
        w.form->Button1->Click();
        w.form->Button1->Click();
        // я is 255. The 1 after it is a plain character, which stays distinct because an escape
        // has exactly three digits.
        QCOMPARE(w.Output(), QByteArray("\\2551"));
        Type(w.Memo2(), "typed here");
        w.form->Button1->Click();
        // Text typed into the output box is lost at the next click as well.
        QCOMPARE(w.Output(), QByteArray("\\2551"));
    }

    // However long, the output is one new text, as the box shows any: whole,
    // the cursor at its start, nothing to undo, nothing modified.
    void OutputIsOneNewText_data() {
        QTest::addColumn<int>("letters");
        QTest::newRow("short") << 100;
        QTest::newRow("longer than the box takes at a time") << 20000;
    }
    void OutputIsOneNewText() {
        QFETCH(int, letters);
        Window w;
        w.Memo1().setPlainText(QString(letters, QChar(0x044F)) + "1");
        w.form->Button1->Click();
        // Each letter becomes four characters, so 20000 letters and the 1 give 80001.
        QCOMPARE(w.Output(), QByteArray("\\255").repeated(letters) + "1");
        QPlainTextEdit& output = w.Memo2();
        QCOMPARE(output.textCursor().position(), 0);
        QCOMPARE(output.verticalScrollBar()->value(), 0);
        // The text has no line break, so however it was put in, it must form a single block.
        QCOMPARE(output.document()->blockCount(), 1);
        QVERIFY(!output.document()->isModified());
        QVERIFY(!output.document()->isUndoAvailable());
        output.setFocus();
        // Undo must find nothing to take back, neither the whole text nor a part of it.
        QTest::keyClick(&output, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.Output(), QByteArray("\\255").repeated(letters) + "1");
        // Formats and all, the document is the one the box makes of such a text itself.
        const QString html = output.document()->toHtml();
        // The box's own setPlainText serves as the reference: the HTML before and after must be
        // equal, formats included.
        output.setPlainText(output.toPlainText());
        QCOMPARE(output.document()->toHtml(), html);
    }

    void KeysThatPressTheButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // The Enter of the keypad is a different key from Return and arrives with the keypad
        // modifier.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        // Return presses the button only without Shift, Ctrl or Alt.
        QTest::newRow("shift return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
        QTest::newRow("ctrl return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("alt return") << int(Qt::Key_Return) << int(Qt::AltModifier) << 0;
    }
    void KeysThatPressTheButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        Window w;
        QVERIFY(w.Show());
        w.form->Button1->SetFocus();
        QTest::keyClick(&w.Button1(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.clicks, clicks);
    }

    void EnterInMemo1NeverPressesTheButton() {
        Window w;
        QVERIFY(w.Show());
        for (auto modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier})
            QTest::keyClick(&w.Memo1(), Qt::Key_Return, modifiers);
        QCOMPARE(w.clicks, 0);
        // Each of the three presses, modified or not, adds one line break.
        QCOMPARE(QByteArray::fromStdString(w.form->Memo1->Text()), QByteArray("\r\n\r\n\r\n"));
    }

    // A character windows-1251 lacks stops the click with a box that names
    // it; the output box is already empty and the window goes on working.
    void UnmappableCharacterShowsTheBox() {
        Window w;
        // Old text, so that an empty box afterwards proves the click cleared it.
        w.Memo2().setPlainText("old output");
        // In UTF-16 this character is the pair D83D DE00; the message must name the whole code
        // point, U+1F600.
        w.Memo1().setPlainText(QString::fromUtf8("ok \U0001F600"));
        QTest::mouseClick(&w.Button1(), Qt::LeftButton);
        QCOMPARE(w.boxes.size(), std::size_t(1));
        const QString caption = QString::fromStdU16String(w.boxes[0].first);
        const QString text = QString::fromStdU16String(w.boxes[0].second);
        QCOMPARE(caption, QString("Ворнелик 0.9 by Quorvel"));
        QVERIFY2(text.contains("U+1F600"), qPrintable(text));
        QVERIFY(text.endsWith('.'));
        QCOMPARE(w.Output(), QByteArray(""));
        QCOMPARE(w.Memo1().toPlainText(), QString::fromUtf8("ok \U0001F600"));

        w.Memo1().setPlainText("А");
        QTest::mouseClick(&w.Button1(), Qt::LeftButton);
        QCOMPARE(w.Output(), QByteArray("\\192"));
        // Still the one box from before: the second click succeeded without another.
        QCOMPARE(w.boxes.size(), std::size_t(1));
    }

    // Several megabytes pasted go through whole, every line and every letter.
    void PasteOfSeveralMegabytes() {
        Window w;
        const QString line = QString::fromUtf8("Привет, world! №5 ё\n");
        // Each line is 19 characters and CR LF, 21 bytes, so the whole input is 2730000 bytes.
        const int lines = 130000;  // 3 MB in windows-1251
        QGuiApplication::clipboard()->setText(line.repeated(lines));
        w.Memo1().setFocus();
        QTest::keyClick(&w.Memo1(), Qt::Key_V, Qt::ControlModifier);
        // The literal is split after B9 because the 5 would otherwise be read as part of the
        // hexadecimal escape.
        const QByteArray typed = QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, world! \xB9" "5 \xB8\r\n").repeated(lines);
        QVERIFY(QByteArray::fromStdString(w.form->Memo1->Text()) == typed);
        QTest::mouseClick(&w.Button1(), Qt::LeftButton);
        // № stays the single byte B9, while ё, B8, becomes \184 and the line break \013\010.
        const QByteArray shown =
            QByteArray("\\207\\240\\232\\226\\229\\242, world! \xB9" "5 \\184\\013\\010").repeated(lines);
        // A failure reports only the size, as the text itself is 48 bytes a line, over 6 MB.
        QVERIFY2(w.Output() == shown, qPrintable(QString("%1 bytes shown").arg(w.Output().size())));
        QVERIFY(QByteArray::fromStdString(w.form->Memo1->Text()) == typed);
        QVERIFY(w.boxes.empty());
    }

    // Memory runs out while the handler reads the megabyte in the input
    // box: the error box, the output box empty, the input as it was, and
    // the next press works.
    void OutOfMemoryInTheHandler() {
        Window w;
        // 1048576 letters, each one byte in windows-1251 and two in UTF-16.
        const QString typed(1 << 20, QChar(0x044F));  // я
        w.Memo1().setPlainText(typed);
        w.Memo2().setPlainText("old output");
        {
            // Only requests of 1 MiB or more fail, which a copy of the whole input needs; the
            // small ones around it succeed.
            FailingHandler failing(*w.form, [] { failing_allocation::FailFrom(1 << 20); });
            QTest::mouseClick(&w.Button1(), Qt::LeftButton);
            // Proves that the failure really happened in the handler, since without it the checks
            // below would test an ordinary click.
            QVERIFY(failing_allocation::Struck());
        }
        QCOMPARE(w.boxes.size(), std::size_t(1));
        QCOMPARE(Q(w.boxes[0].first), QString("Ворнелик 0.9 by Quorvel"));
        QCOMPARE(Q(w.boxes[0].second), QString("Out of memory."));
        // The old output is gone although the input was never read whole, so the handler empties
        // the box before it reads.
        QCOMPARE(w.Output(), QByteArray(""));
        QVERIFY(w.Memo1().toPlainText() == typed);

        w.Memo1().setPlainText("я");
        QTest::mouseClick(&w.Button1(), Qt::LeftButton);
        QCOMPARE(w.Output(), QByteArray("\\255"));
        QCOMPARE(w.boxes.size(), std::size_t(1));
    }

    // The output box refuses the text, as a full edit control does.
    void OutputRefusedByTheControl() {
        FakeWindow w;
        // Set directly in the fakes, so neither Write nor its capacity check is involved.
        w.Memo1().Held = u"ж\r\nя";
        w.Memo2().Held = u"old output";
        // The result is four escapes of four characters, 16 in all.
        w.Memo2().Capacity = 15;  // one character short
        w.form->Button1->Click();
        QCOMPARE(w.boxes.size(), std::size_t(1));
        QCOMPARE(Q(w.boxes[0].first), QString("Ворнелик 0.9 by Quorvel"));
        QCOMPARE(Q(w.boxes[0].second), QString("Text exceeds memo capacity."));
        // The fake keeps its old text when it refuses one, so the box is empty only because the
        // handler cleared it first.
        QCOMPARE(Q(w.Memo2().Held), QString(""));
        QCOMPARE(Q(w.Memo1().Held), QString("ж\r\nя"));

        w.Memo2().Capacity = 1000;
        w.form->Button1->Click();
        QCOMPARE(Q(w.Memo2().Held), QString("\\230\\013\\010\\255"));
        QCOMPARE(w.boxes.size(), std::size_t(1));
    }

    // Each allocation the press makes fails in turn. Every failure shows the
    // box; the input is never touched and the output is empty or as it was
    // (when the failure came before it was emptied), never half-written; and
    // the next press works.
    void OutOfMemoryAtEveryAllocation() {
        FakeWindow w;
        const std::u16string typed = u"Привет,\r\nмир №5";
        const QString shown = "\\207\\240\\232\\226\\229\\242,\\013\\010\\236\\232\\240 №5";
        w.Memo1().Held = typed;
        // If a press makes N allocations, rounds 0 to N - 1 each fail at a different one, and
        // round N runs through and ends the loop.
        for (std::size_t allocation = 0;; ++allocation) {
            // Put back every round, so that untouched, emptied and half-written output can be told
            // apart.
            w.Memo2().Held = u"old output";
            w.boxes.clear();
            {
                // The failure strikes once, so allocations after it succeed even before the
                // handler is left.
                FailingHandler failing(*w.form, [allocation] { failing_allocation::FailAfter(allocation); });
                w.form->Button1->Click();
            }
            QVERIFY(w.Memo1().Held == typed);
            // Nothing struck, so the press needed no more allocations than were let through: this
            // is the complete run.
            if (!failing_allocation::Struck()) {
                // Ending in round 0 would mean that no allocation was counted and the test had
                // proved nothing.
                QVERIFY2(allocation > 0, "the press allocates nothing");
                QCOMPARE(Q(w.Memo2().Held), shown);
                QVERIFY(w.boxes.empty());
                break;
            }
            QCOMPARE(w.boxes.size(), std::size_t(1));
            QCOMPARE(Q(w.boxes[0].second), QString("Out of memory."));
            QVERIFY2(w.Memo2().Held.empty() || w.Memo2().Held == u"old output", qPrintable(Q(w.Memo2().Held)));
            // The wrapper is gone by now, so this press runs the form's own handler with nothing
            // armed.
            w.form->Button1->Click();
            QCOMPARE(Q(w.Memo2().Held), shown);
        }
    }

    void ResizingMovesNoControl() {
        Window w;
        QVERIFY(w.Show());
        const QRect memo2 = Rect(w.form->Memo2->BoundsRect());
        const QRect button1 = Rect(w.form->Button1->BoundsRect());
        // One size is smaller than the designed 604 by 401 and one is larger, so both shrinking
        // and growing are tried.
        for (const QSize size : {QSize(200, 150), QSize(1000, 800)}) {
            WindowOf(*w.form).resize(size);
            // Lets the event loop deliver the resize before the places are compared.
            QTest::qWait(1);
            QCOMPARE(Rect(w.form->Memo2->BoundsRect()), memo2);
            QCOMPARE(Rect(w.form->Button1->BoundsRect()), button1);
        }
        WindowOf(*w.form).showMaximized();
        QTest::qWait(1);
        QCOMPARE(Rect(w.form->Button1->BoundsRect()), button1);
    }

    void BrokenDescriptionAtStartUp() {
        TApplication application(CreateToolkit(Argc, Argv));
        RecordedErrorBoxes recorded(application);
        TBrokenForm* broken = nullptr;
        bool ran = false;
        // RunProgram turns the exception from CreateForm into one error box and the status 1, so
        // nothing is thrown into the test.
        const int status = RunProgram(application, [&] {
            application.CreateForm(broken);
            ran = true;
            application.Run();
        });
        QCOMPARE(status, 1);
        // The failure left the function at CreateForm: the line after it was not reached and the
        // pointer was not set.
        QVERIFY(!ran && !broken);
        QCOMPARE(recorded.Boxes.size(), std::size_t(1));
        const QString caption = QString::fromStdU16String(recorded.Boxes[0].first);
        const QString text = QString::fromStdU16String(recorded.Boxes[0].second);
        QCOMPARE(caption, QString("Application Error"));
        // The address changes from run to run, so only its form is checked, at least eight capital
        // hexadecimal digits; the rest of the message must match exactly.
        QVERIFY2(QRegularExpression("^Exception EReadError in module ui_test at [0-9A-F]{8,}\\.\r\n"
                                    "Error reading Form1\\.Colour at line 5, column 3: "
                                    "Property Colour does not exist\\.\r\n$")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    }

    // Closing the main form ends the loop, and the program with 0.
    void ClosingTheWindowEndsTheProgram() {
        TApplication application(CreateToolkit(Argc, Argv));
        TForm1* form = nullptr;
        const int status = RunProgram(application, [&] {
            application.CreateForm(form);
            // Closes the window as soon as the loop has shown it.
            QTimer::singleShot(0, [&] {
                (void)QTest::qWaitFor([&] { return WindowOf(*form).isVisible(); }, 5000);
                // Closing before the loop has shown the window would not test the way a user ends
                // the program, hence the wait for it to be visible.
                WindowOf(*form).close();
            });
            application.Run();
        });
        QCOMPARE(status, 0);
    }
};

int main(int argc, char** argv) {
    // Stored before any test runs, for the tests that create a toolkit of their own.
    Argc = argc;
    Argv = argv;
    // Must exist before qExec and outlive it, as widgets need a running Qt application and the
    // helpers use Application.
    TApplication application(CreateToolkit(argc, argv));
    application.Title = "Ворнелик 0.9 by Quorvel";
    UiTest test;
    // The exit status is 0 only when every test passed.
    return QTest::qExec(&test, argc, argv);
}

#include "UiTest.moc"
