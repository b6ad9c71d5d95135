// Tests of the form library: descriptions, scaling, memo text, errors, and the Qt peers.
#include <QPlainTextEdit>
#include <QTest>
#include <climits>
#include <new>
#include <optional>

#include "codepage/Cp1251.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/FormDescription.h"
#include "platform/Forms.h"
#include "platform/qt/QtControls.h"
#include "platform/Scaling.h"
#include "platform/StartUp.h"
#include "tests/support/FakeToolkit.h"

using namespace platform;

namespace {

// Checks the form library from the parser of descriptions up to whole forms with their controls.
// Most form tests build a FakeApplication, put a description under TTESTFORM in its toolkit, let
// CreateForm read it into a TTestForm, and then look at the form and at what the fake recorded. A
// function whose name ends in _data supplies rows, which Qt Test feeds one at a time to the
// function of the same name without that ending. The last test goes through real Qt controls
// instead of the fake.
std::unique_ptr<Toolkit> QtToolkit;

const char* const GoodForm = R"(object Form1: TTestForm
  Caption = 'It''s '#1042'!'
  ClientWidth = 300
  ClientHeight = 200
  Font.Name = 'Tahoma'
  Font.Height = -11
  Font.Style = []
  BorderIcons = [biSystemMenu, biMinimize]
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 50
    Height = 13
    Caption = 'Метка'
  end
  object Memo1: TMemo
    Left = 8
    Top = 30
    Width = 100
    Height = 40
    TabOrder = 1
  end
  object Button1: TButton
    Left = 8
    Top = 80
    Width = 75
    Height = 25
    Caption = 'Go'
    TabOrder = 0
    OnClick = Button1Click
  end
end
)";

// A form of its own, so the tests do not depend on the program's window.
// Over a real toolkit, which carries none of the tests' resources, it reads
// GoodForm itself.
class TTestForm : public TForm {
public:
    // Fields and methods are published before the description is read, because reading looks them
    // up by name: the object Label1 fills the field Label1, and OnClick = Button1Click finds the
    // method.
    explicit TTestForm(TComponent& Owner, bool fromResource = true) : TForm(Owner, "TTestForm") {
        // Taken while the constructor still runs, so it is true only if CreateForm stored the
        // pointer in Current before building the form.
        SeenByGlobal = (Current == this);
        PublishField("Label1", Label1);
        PublishField("Memo1", Memo1);
        PublishField("Button1", Button1);
        PublishMethod("Button1Click", &TTestForm::Button1Click);
        if (fromResource)
            ReadResource();
        else
            ReadDescription(GoodForm);
    }
    void Button1Click(TObject*) { ++Clicks; }

    TLabel* Label1{};
    TMemo* Memo1{};
    TButton* Button1{};
    int Clicks = 0;
    bool SeenByGlobal = false;
    // Stays null until a test hands it to CreateForm as the reference to fill.
    static inline TTestForm* Current = nullptr;
};


// Changes the first occurrence only. The text must contain what is replaced: otherwise find
// returns npos and replace throws std::out_of_range, so a row that no longer fits GoodForm fails
// instead of testing an unchanged description.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The order of the members matters, as each one uses those before it: application takes ownership
// of the toolkit, recorded attaches to application, and boxes refers into recorded. The toolkit
// member is a plain pointer for the tests to reach through, and must not be deleted by them.
struct FakeApplication {
    fake::Toolkit* toolkit = new fake::Toolkit;
    TApplication application{std::unique_ptr<Toolkit>(toolkit)};
    RecordedErrorBoxes recorded{application};
    std::vector<std::pair<std::u16string, std::u16string>>& boxes = recorded.Boxes;
    FakeApplication() { toolkit->Resources["TTESTFORM"] = GoodForm; }
};

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void ParsesNestedObjects() {
        const ObjectDescription root = ParseFormDescription(GoodForm);
        QCOMPARE(root.Name, std::string("Form1"));
        QCOMPARE(root.ClassName, std::string("TTestForm"));
        // Returns a reference into root, so root must outlive its use. A missing name throws, as
        // there is no value to refer to.
        const auto property = [&root](const std::string& name) -> const PropertyValue& {
            for (const PropertyDescription& described : root.Properties)
                if (described.Name == name) return described.Value;
            throw std::runtime_error("no property " + name);
        };
        // The doubled quote stands for one quote, and #1042 is the character U+0412, whose UTF-8
        // bytes are D0 92. The quoted and numbered pieces join into one string.
        QCOMPARE(property("Caption").Text, std::string("It's \xD0\x92!"));
        QCOMPARE(property("Font.Height").Integer, -11LL);
        QCOMPARE(property("Font.Style").Type, PropertyValue::Kind::Set);
        // Empty brackets still make a Set, one with no items, and not a missing value.
        QCOMPARE(property("Font.Style").Items.size(), std::size_t(0));
        QCOMPARE(property("BorderIcons").Items, (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
        QCOMPARE(root.Children.size(), std::size_t(3));
        // OnClick is the last property of the button; its value is a bare name without quotes and
        // is kept as text.
        QCOMPARE(root.Children[2].Properties.back().Value.Text, std::string("Button1Click"));
        // Lines count from 1: ten lines of the form's own, seven for Label1 and seven for Memo1
        // come before it.
        QCOMPARE(root.Children[2].Where.Line, 25);
    }

    void ParseErrorsNamePlace_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing equals") << QByteArray("object A: T\n  Left 1\nend")
                                        << "line 2, column 8: '=' expected";
        // The quote opens at column 13 and abc fills 14 to 16, so column 17 is where the line ran
        // out, not where the string began.
        QTest::newRow("unterminated string") << QByteArray("object A: T\n  Caption = 'abc\nend")
                                             << "line 2, column 17: unterminated string";
        // Here the text itself has run out, so the message names the object left open instead of a
        // line.
        QTest::newRow("no end") << QByteArray("object A: T\n  Left = 1\n") << "'end' expected for object A";
        QTest::newRow("text after end") << QByteArray("object A: T\nend\nx") << "line 3, column 1: text after";
        QTest::newRow("number too large") << QByteArray("object A: T\n  Left = 99999999999\nend")
                                          << "line 2, column 10: number out of range";
        QTest::newRow("bad set") << QByteArray("object A: T\n  S = [a b]\nend") << "line 2, column 10: ',' expected";
        QTest::newRow("empty") << QByteArray("") << "line 1, column 1: 'object' expected";
        // Read and freed by recursion: deep enough to overflow the stack without a limit.
        QTest::newRow("nested too deeply") << "object A: T\n" + QByteArray("object B: T\n").repeated(100000)
                                           << "line 65, column 1: objects nested too deeply";
    }
    void ParseErrorsNamePlace() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            ParseFormDescription(text.toStdString());
            QFAIL("no error");
        } catch (const EReadError& error) {
            // Looks for a part of the message only, so a row may stop short, as "text after" does.
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
    }

    void MulDivRoundsHalfAwayFromZero_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 604 << 26 << 13 << 1208;
        QTest::newRow("half up") << 5 << 1 << 2 << 3;
        QTest::newRow("half away below zero") << -5 << 1 << 2 << -3;
        // -11 * 120 / 96 is -13.75, and the nearest whole number is -14.
        QTest::newRow("font at 120 dpi") << -11 << 120 << 96 << -14;
        // -11 * 144 / 96 is exactly -16.5, a half, which goes away from zero to -17.
        QTest::newRow("font at 144 dpi") << -11 << 144 << 96 << -17;
        QTest::newRow("shrink") << 537 << 11 << 13 << 454;
        // The true result is about 3.3 billion, which no int holds. It is held at the limit
        // instead of wrapping round to a wrong sign.
        QTest::newRow("held at the top of the range") << INT_MAX << 20 << 13 << INT_MAX;
        QTest::newRow("held at the bottom of the range") << -INT_MAX << 20 << 13 << INT_MIN;
    }
    void MulDivRoundsHalfAwayFromZero() {
        QFETCH(int, value);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(value, numerator, denominator), expected);
    }

    // Edges are scaled, not sizes: two controls that touch still touch.
    void ScalingKeepsEdgesTogether() {
        const Scaling scaling(16, 13);
        // The right edge is 24 + 537 = 561, which scales to 690, and the left edge scales to 30,
        // so the width is 660. Scaling the width by itself would give 661. Likewise the bottom
        // edge 161 scales to 198, which is also the Top of the lower control.
        const Bounds upper = scaling.Scale({24, 56, 537, 105});
        const Bounds lower = scaling.Scale({24, 161, 537, 20});
        QCOMPARE(upper, (Bounds{30, 69, 660, 129}));
        QCOMPARE(upper.Top + upper.Height, lower.Top);
        QVERIFY(Scaling(13, 13).IsIdentity());
        // A zero numerator leaves the bounds as they are instead of shrinking them to nothing.
        QCOMPARE(Scaling(0, 13).Scale(Bounds{1, 2, 3, 4}), (Bounds{1, 2, 3, 4}));
        // A stored place past any screen: its far edge does not fit in an int.
        QCOMPARE(Scaling(13, 13).Scale({INT_MAX, 24, 537, INT_MAX}), (Bounds{INT_MAX, 24, 537, INT_MAX}));
        // Sizes are taken from the scaled edges before these are held to the range of int. The top
        // and bottom edges both lie past INT_MAX here; held first, they would be equal and the
        // height would be 0 instead of 2.
        QCOMPARE(Scaling(26, 13).Scale({-INT_MAX, INT_MAX, INT_MAX, 1}), (Bounds{INT_MIN, INT_MAX, INT_MAX, 2}));
    }

    // The last character decides. A full stop is added only when its code is above that of the
    // full stop, 2E: the percent sign, 25, gets none, while the slash, 2F, and Cyrillic letters
    // get one. An empty message stays empty.
    void FullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("word") << "Text exceeds memo capacity" << "Text exceeds memo capacity.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Wow!" << "Wow!";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("parenthesis") << "(x)" << "(x)";
        QTest::newRow("space") << "trail " << "trail ";
        QTest::newRow("percent is below the full stop") << "100%" << "100%";
        QTest::newRow("slash is above") << "path/" << "path/.";
        QTest::newRow("cyrillic") << "Ошибка" << "Ошибка.";
        QTest::newRow("empty") << "" << "";
    }
    void FullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Q(WithFullStop(message.toStdU16String())), shown);
    }

    // Unlike the rule above, only a full stop at the end keeps another from being added, so "Bad!"
    // becomes "Bad!.". Every line ends in CR LF, and the address is padded with zeros to eight
    // digits, 1A2B to 00001A2B.
    void StartupErrorTextLines_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const QString head = "Exception EReadError in module vornelik at 00001A2B.\r\n";
        QTest::newRow("word") << "Bad" << head + "Bad.\r\n";
        QTest::newRow("full stop") << "Bad." << head + "Bad.\r\n";
        QTest::newRow("only a full stop counts") << "Bad!" << head + "Bad!.\r\n";
        // An empty message gets no full stop but still has its line end.
        QTest::newRow("empty") << "" << head + "\r\n";
    }
    void StartupErrorTextLines() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(Q(StartupErrorText("EReadError", "vornelik", 0x1A2B, message.toStdString())), text);
    }

    // The form library's own exceptions are named bare, as they appear in the error text; the
    // others keep their namespace.
    void ClassNames() {
        QCOMPARE(ExceptionClassName(EReadError("x")), std::string("EReadError"));
        QCOMPARE(ExceptionClassName(EResNotFound("x")), std::string("EResNotFound"));
        QCOMPARE(ExceptionClassName(std::bad_alloc()), std::string("std::bad_alloc"));
        QCOMPARE(ExceptionClassName(codepage::TextFault("x", {1, 1})), std::string("codepage::TextFault"));
    }

    // Bounds are scaled by the measured height over the description's TextHeight, 13. A measured
    // value of 0 in a row means that the fake's own measure is used.
    void FormBindsAndPlacesControls_data() {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("pixelsPerInch");
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("buttonTop");
        // The fake measures a font as its height plus two, as Tahoma is measured.
        QTest::newRow("as designed") << 0 << 96 << -11 << 300 << 80;
        // Only the measure changes: 26 / 13 doubles the places, while the font stays at -11
        // because the pixels per inch match the design.
        QTest::newRow("larger text") << 26 << 96 << -11 << 600 << 160;
        // The font goes from -11 to -14, which the fake measures as 16. The places then scale by
        // 16 / 13, not by 120 / 96: 300 becomes 369 and 80 becomes 98.
        QTest::newRow("120 dpi") << 0 << 120 << -14 << 369 << 98;
    }
    void FormBindsAndPlacesControls() {
        QFETCH(int, measured);
        QFETCH(int, pixelsPerInch);
        QFETCH(int, fontHeight);
        QFETCH(int, clientWidth);
        QFETCH(int, buttonTop);
        FakeApplication fake;
        fake.toolkit->PixelsPerInch = pixelsPerInch;
        // Holds the fixed measure only in rows that give one. It is declared after fake, so it is
        // destroyed first, while the application it was given still exists.
        std::optional<FixedZeroHeight> fixed;
        if (measured) fixed.emplace(fake.application, measured);
        TTestForm* form = nullptr;
        fake.application.CreateForm(form);
        QVERIFY(form);
        QCOMPARE(fake.application.MainForm(), form);
        // The name comes from the description, not from the class or the variable.
        QCOMPARE(form->Name, std::string("Form1"));
        QCOMPARE(form->Caption(), std::string("It's \xD0\x92!"));
        const auto& design = fake.toolkit->LastForm->Design;
        QCOMPARE(design.Font.Height, fontHeight);
        QCOMPARE(design.ClientArea.Width, clientWidth);
        const auto controls = form->Controls();
        QCOMPARE(controls.size(), std::size_t(3));
        // Controls keep the order of the description, whatever their TabOrder.
        QCOMPARE(controls[0], form->Label1);
        QCOMPARE(controls[1], form->Memo1);
        QCOMPARE(controls[2], form->Button1);
        QCOMPARE(form->Label1->Caption(), std::string("Метка"));
        QCOMPARE(form->Button1->BoundsRect().Top, buttonTop);
        QCOMPARE(form->Button1->TabOrder(), 0);
        // A label takes no part in the tab order, which shows as -1.
        QCOMPARE(form->Label1->TabOrder(), -1);
        // Focus starts on the first control in tab order.
        QVERIFY(fake.toolkit->LastForm->Controls[2]->Focused);
        // Memo1 is earlier in the description, so focus given by that order would land here.
        QVERIFY(!fake.toolkit->LastForm->Controls[1]->Focused);
        fake.toolkit->LastForm->Controls[2]->Design.OnClick();
        // Shows that the method named in the description was found among the published ones and
        // called once.
        QCOMPARE(form->Clicks, 1);
    }

    void FormReferenceDuringAndAfterBuilding() {
        FakeApplication fake;
        // A reference to the static pointer itself, so that CreateForm fills Current and the
        // constructor can compare against it.
        TTestForm*& reference = TTestForm::Current;
        fake.application.CreateForm(reference);
        QVERIFY(reference && reference->SeenByGlobal);

        // Starts as an address that is not null, so the check below proves that CreateForm clears
        // the reference when it fails. Starting from nullptr would prove nothing. The pointer is
        // not dereferenced.
        TTestForm* broken = reinterpret_cast<TTestForm*>(&fake);
        fake.toolkit->Resources["TTESTFORM"] = "object Form1: TTestForm\n";
        QVERIFY_THROWS_EXCEPTION(EReadError, fake.application.CreateForm(broken));
        QVERIFY(!broken);
        // A form that failed to build does not take the place of the main form made before it.
        QCOMPARE(fake.application.MainForm(), reference);
    }

    // Each row spoils GoodForm in one spot and expects part of the resulting message. Faults in an
    // object or a property carry the line and column where it starts in the description, which is
    // why the places follow the layout of GoodForm.
    void BadDescriptionsAreReadErrors_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("message");
        const std::string good = GoodForm;
        const auto row = [&](const char* name, const std::string& text, const char* message) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << message;
        };
        row("unknown class", Replace(good, "Memo1: TMemo", "Memo1: TEdit"), "Class TEdit not found at line 18, column 3");
        row("unknown property", Replace(good, "Top = 30", "Tap = 30"),
            "Error reading Memo1.Tap at line 20, column 5: Property Tap does not exist");
        row("unknown field", Replace(good, "Label1: TLabel", "Label9: TLabel"), "Field Form1.Label9 not found");
        // The name matches a published field but the class does not. Binding it would leave a
        // TMemo pointer to a label, so the class is checked as well as the name.
        row("wrong class for field", Replace(good, "Memo1: TMemo", "Memo1: TLabel"), "Field Form1.Memo1 is not a TLabel");
        row("unknown method", Replace(good, "= Button1Click", "= Button2Click"), "Method Button2Click not found");
        row("caption not a string", Replace(good, "Caption = 'Go'", "Caption = 5"), "Button1.Caption");
        row("unsupported value", Replace(good, "Font.Style = []", "Font.Style = [fsBold]"),
            "Invalid property value fsBold");
        row("other form's class", Replace(good, "Form1: TTestForm", "Form1: TForm2"),
            "The description is of TForm2, not of TTestForm at line 1, column 1");
        // A published field that nothing in the description fills is an error at loading, not a
        // null pointer met later. The component has no place of its own in the text, so the
        // message gives that of the form.
        row("component left out",
            Replace(good, "object Label1: TLabel\n    Left = 8\n    Top = 8\n    Width = 50\n    Height = 13\n"
                          "    Caption = 'Метка'\n  end\n  ", ""),
            "Component Label1 is missing from the description of Form1 at line 1, column 1");
        // The label's Height line is replaced, not the form's TextHeight, since only the label's
        // is followed by an indented Caption.
        row("label takes no tab order", Replace(good, "Height = 13\n    Caption", "TabOrder = 3\n    Caption"),
            "Property TabOrder does not exist");
    }
    void BadDescriptionsAreReadErrors() {
        QFETCH(QByteArray, description);
        QFETCH(QString, message);
        FakeApplication fake;
        fake.toolkit->Resources["TTESTFORM"] = description.toStdString();
        TTestForm* form = nullptr;
        try {
            fake.application.CreateForm(form);
            QFAIL("no error");
        } catch (const EReadError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
        QVERIFY(!form);
    }

    void MissingFieldAndResource() {
        FakeApplication fake;
        // Spoils both sides at once: Label2 has no field, and the field Label1 has no object.
        fake.toolkit->Resources["TTESTFORM"] = Replace(GoodForm, "object Label1: TLabel", "object Label2: TLabel");
        TTestForm* form = nullptr;
        QVERIFY_THROWS_EXCEPTION(EReadError, fake.application.CreateForm(form));
        // With no description at all the error has another type than with a faulty one.
        fake.toolkit->Resources.clear();
        QVERIFY_THROWS_EXCEPTION(EResNotFound, fake.application.CreateForm(form));
    }

    void MemoWritesOnlyChangesAndReportsCapacity() {
        FakeApplication fake;
        TTestForm* form = nullptr;
        fake.application.CreateForm(form);
        fake::Control& native = *fake.toolkit->LastForm->Controls[1];
        form->Memo1->SetText("a\nb");
        QCOMPARE(native.Held, std::u16string(u"a\r\nb"));
        QCOMPARE(native.Writes, 1);
        // Holds the same text with its break written differently. The count stays at 1, so line
        // breaks are made alike before the old and new texts are compared.
        form->Memo1->Lines->SetText("a\r\nb");
        QCOMPARE(native.Writes, 1);
        form->Memo1->SetText("\xCF\xF0\xE8\xE2\xE5\xF2\xA0!");  // "Привет" and a no-break space
        QCOMPARE(native.Held, std::u16string(u"Привет\u00A0!"));
        // The form side holds windows-1251 bytes and the control UTF-16. The no-break space, A0,
        // must come back as itself and not as a plain space.
        QCOMPARE(form->Memo1->Text(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2\xA0!"));

        native.Capacity = 3;
        try {
            form->Memo1->SetText("abcd");
            QFAIL("no error");
        } catch (const EInvalidOperation& error) {
            QCOMPARE(std::string(error.what()), std::string("Text exceeds memo capacity"));
        }
        // The refused write leaves the earlier text in place, so nothing is lost or cut short.
        QCOMPARE(native.Held, std::u16string(u"Привет\u00A0!"));

        // Put straight into the control, as typing would. U+1F600 has no byte in windows-1251, so
        // reading the text throws and names the character instead of putting another in its place.
        native.Held = u"a\U0001F600";
        try {
            (void)form->Memo1->Lines->Text();
            QFAIL("no error");
        } catch (const codepage::TextFault& error) {
            QVERIFY2(std::string(error.what()).find("U+1F600") != std::string::npos, error.what());
        }
    }

    // A toolkit that takes the text a few units at a time gets it whole, each
    // line break once, whichever piece a CR LF falls at the end of.
    void MemoTextInPieces() {
        FakeApplication fake;
        TTestForm* form = nullptr;
        fake.application.CreateForm(form);
        fake::Control& native = *fake.toolkit->LastForm->Controls[1];
        for (std::size_t piece = 2; piece <= 6; ++piece) {
            native.PieceSize = piece;
            // Emptied first, because writing the text the memo already holds would be skipped and
            // the new size would go untried.
            form->Memo1->Clear();
            form->Memo1->SetText("ab\r\ncd\re\nf\r\n\r\xFF");
            // CR LF, a lone CR and a lone LF each become one CR LF, and the CR before the last
            // letter counts as a break of its own. The byte FF is U+044F.
            QCOMPARE(native.Held, std::u16string(u"ab\r\ncd\r\ne\r\nf\r\n\r\n\u044F"));
        }
    }

    // Each Click returns normally although its handler throws: the error ends in a box and the
    // program can go on. The three handlers throw an exception of the library, a value that is no
    // exception object, and a failed allocation; the last two get fixed texts.
    void HandlerErrorsShowTheBoxAndGoOn() {
        FakeApplication fake;
        fake.application.Title = "Title";
        TTestForm* form = nullptr;
        fake.application.CreateForm(form);
        form->Button1->OnClick = [](TObject*) { throw EInvalidOperation("Text exceeds memo capacity"); };
        form->Button1->Click();
        form->Button1->OnClick = [](TObject*) { throw 42; };
        form->Button1->Click();
        form->Button1->OnClick = [](TObject*) { throw std::bad_alloc(); };
        form->Button1->Click();
        QCOMPARE(fake.boxes.size(), std::size_t(3));
        QCOMPARE(Q(fake.boxes[0].first), QString("Title"));
        QCOMPARE(Q(fake.boxes[0].second), QString("Text exceeds memo capacity."));
        QCOMPARE(Q(fake.boxes[1].second), QString("Unknown exception."));
        QCOMPARE(Q(fake.boxes[2].second), QString("Out of memory."));
        // A title given to the application reaches the toolkit as well as the boxes.
        QCOMPARE(fake.toolkit->Title, std::u16string(u"Title"));
    }

    void StartupErrorEndsWithStatusOne() {
        FakeApplication fake;
        fake.toolkit->Resources["TTESTFORM"] = "object Form1: TTestForm\n  Left = x\nend\n";
        TTestForm* form = nullptr;
        // An error that escapes the start-up steps is turned into a box and a status here, instead
        // of leaving RunProgram as an exception.
        const int status = RunProgram(fake.application, [&] {
            fake.application.CreateForm(form);
            fake.application.Run();
        });
        QCOMPARE(status, 1);
        // CreateForm threw, so Run was not reached and no window was shown.
        QVERIFY(fake.toolkit->Shown.empty());
        QCOMPARE(fake.boxes.size(), std::size_t(1));
        QCOMPARE(Q(fake.boxes[0].first), QString("Application Error"));
        const QString text = Q(fake.boxes[0].second);
        // The address differs from run to run, so a pattern of 8 to 16 hex digits stands for it;
        // the rest of the text must match whole.
        QVERIFY2(QRegularExpression("^Exception EReadError in module vornelik at [0-9A-F]{8,16}\\.\r\n"
                                    "Error reading Form1\\.Left at line 2, column 3: Invalid property value\\.\r\n$")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));

        // The same application starts again with a good description, which shows that the failed
        // start left nothing behind to stop it.
        fake.toolkit->Resources["TTESTFORM"] = GoodForm;
        QCOMPARE(RunProgram(fake.application, [&] {
            fake.application.CreateForm(form);
            fake.application.Run();
        }),
                 0);
        QCOMPARE(fake.toolkit->Shown, std::vector<ShowCommand>{ShowCommand::Normal});
    }

    // The Qt box keeps what windows-1251 needs: no-break spaces, and every
    // line break read back as CR LF, whichever way it was written.
    void QtMemoKeepsTheText_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("read");
        // The literal is split because b is a hex digit and would otherwise be read as part of the
        // escape before it.
        QTest::newRow("no-break space") << QByteArray("a\xA0" "b") << QByteArray("a\xA0" "b");
        QTest::newRow("paragraphs") << QByteArray("one\r\ntwo\r\n") << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("lone breaks") << QByteArray("a\nb\rc") << QByteArray("a\r\nb\r\nc");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("tab and quotes") << QByteArray("\t'\"\\") << QByteArray("\t'\"\\");
        // Longer than the box takes at a time, with line breaks where one piece ends.
        const QByteArray line(qt::MemoControl::PieceSize - 1, 'x');
        // Each x line is one short of a piece, so its CR is the last character that fits and the
        // LF falls to the next piece. The y fills that last place instead, which leaves the lone
        // LF to open a piece.
        QTest::newRow("pieces") << line + "\r\n" + line + "\r" + line + "y\n" + line
                                << line + "\r\n" + line + "\r\n" + line + "y\r\n" + line;
    }
    void QtMemoKeepsTheText() {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, read);
        int noArguments = 0;
        TApplication application(CreateToolkit(noArguments, nullptr));
        // Declared after application, its owner, so the form is destroyed first.
        TTestForm form(application, false);
        form.Memo1->SetText(written.toStdString());
        // Compared as bytes, so a plain space in place of A0 or a lone LF in place of CR LF fails.
        QCOMPARE(QByteArray::fromStdString(form.Memo1->Text()), read);
        QCOMPARE(form.Memo1->Native()->Memo()->LineBreaks(), codepage::LineBreaks::Separators);
    }
};

int main(int argc, char** argv) {
    QtToolkit = CreateToolkit(argc, argv);
    PlatformTest test;
    const int status = QTest::qExec(&test, argc, argv);
    // Released here, while main still runs, and not left to the destruction of static objects
    // after it.
    QtToolkit.reset();
    return status;
}

#include "PlatformTest.moc"
