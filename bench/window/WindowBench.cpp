// How long the window freezes: from a click to the output shown, and one keystroke in the output.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "codepage/Cp1251.h"
#include "encoder/AnsiText.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtForm.h"
#include "platform/StartUp.h"
#include "ui/Unit1.h"

using namespace platform;

namespace {

// Plain Russian prose with its punctuation, so that the output has the mix of
// escapes and copied bytes a user's text gives.
const char* const Paragraph =
    "Осенний ветер гнал по мостовой жёлтые листья, и старый сторож, кутаясь в шинель, "
    "смотрел, как фонарщик зажигает огни вдоль набережной. В доме напротив кто-то играл "
    "на рояле — неуверенно, сбиваясь, начиная одну и ту же фразу снова и снова. «Завтра будет "
    "дождь», — подумал сторож и, вздохнув, пошёл проверять ворота, как делал это каждый вечер "
    "последние двадцать лет. ";

AnsiText Prose(std::size_t bytes) {
    const AnsiText piece = codepage::Utf8ToCp1251(Paragraph);
    AnsiText text;
    while (text.size() < bytes) text += piece;
    text.resize(bytes);
    return text;
}

QPlainTextEdit& Box(const TMemo& memo) {
    return static_cast<QPlainTextEdit&>(dynamic_cast<qt::WidgetControl&>(*memo.Native()).Widget());
}

// A synchronous paint: the box lays its text out as far as it shows it.
void Shown(QPlainTextEdit& box) { box.viewport()->repaint(); }

}  // namespace

class WindowBench : public QObject {
    Q_OBJECT

private slots:
    void init() {
        form_ = std::make_unique<TForm1>(*Application);
        QWidget& window = dynamic_cast<qt::QtForm&>(form_->Native()).Window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanup() { form_.reset(); }

    void ClickToOutputShown_data() { Sizes(); }
    void ClickToOutputShown() {
        QFETCH(int, bytes);
        form_->Memo1->SetText(Prose(static_cast<std::size_t>(bytes)));
        QPlainTextEdit& output = Box(*form_->Memo2);
        QBENCHMARK {
            form_->Button1->Click();
            Shown(output);
        }
        QVERIFY(!form_->Memo2->Text().empty());
    }

    // The output is one paragraph with no line break, the hardest case for the box.
    void KeystrokeInOutput_data() { Sizes(); }
    void KeystrokeInOutput() {
        QFETCH(int, bytes);
        form_->Memo1->SetText(Prose(static_cast<std::size_t>(bytes)));
        form_->Button1->Click();
        QPlainTextEdit& output = Box(*form_->Memo2);
        output.setFocus();
        Shown(output);
        QBENCHMARK {
            QTest::keyClick(&output, Qt::Key_A);
            Shown(output);
        }
    }

private:
    static void Sizes() {
        QTest::addColumn<int>("bytes");
        QTest::newRow("10 KB") << 10 * 1024;
        QTest::newRow("100 KB") << 100 * 1024;
        QTest::newRow("1 MB") << 1024 * 1024;
    }
    std::unique_ptr<TForm1> form_;
};

int main(int argc, char** argv) {
    TApplication application(CreateToolkit(argc, argv));
    application.Title = "Ворнелик 0.9 by Quorvel";
    WindowBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "WindowBench.moc"
