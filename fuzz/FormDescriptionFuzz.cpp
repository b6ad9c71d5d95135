// Fuzz target: any bytes as the main window's stored description give either a working window or
// a read error that names its place, never a crash, a hang or a window left half-built.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "tests/support/FakeToolkit.h"
#include "ui/Unit1.h"

namespace {

// Native forms alive now; a control lives and dies with its form.
int LiveForms = 0;

class CountedForm : public fake::Form {
public:
    explicit CountedForm(const platform::FormDesign& design) : fake::Form(design) { ++LiveForms; }
    ~CountedForm() override { --LiveForms; }
};

class CountingToolkit : public fake::Toolkit {
public:
    std::unique_ptr<platform::NativeForm> CreateForm(const platform::FormDesign& design) override {
        auto form = std::make_unique<CountedForm>(design);
        LastForm = form.get();
        return form;
    }
};

// "line L, column C" somewhere in the message, inside the text.
bool NamesAPlace(const std::string& message, std::string_view text) {
    static const std::regex Place("line ([0-9]+), column ([0-9]+)");
    std::smatch match;
    if (!std::regex_search(message, match, Place)) return false;
    const unsigned long line = std::stoul(match[1]);
    const unsigned long column = std::stoul(match[2]);
    std::size_t lines = 1, longest = 0, current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    return line >= 1 && line <= lines && column >= 1 && column <= longest + 1;
}

void CheckWorkingWindow(const CountingToolkit& toolkit) {
    fuzz::Require(Form1 != nullptr, "a form that was read is stored in its global");
    fuzz::Require(Form1->Label1 && Form1->Memo1 && Form1->Button1 && Form1->Memo2, "every field is bound");
    fuzz::Require(LiveForms == 1 && toolkit.LastForm != nullptr, "one window is made");
    fuzz::Require(toolkit.LastForm->Controls.size() == Form1->Controls().size(), "every control has its window");
    for (platform::TControl* control : Form1->Controls())
        fuzz::Require(control->Native() != nullptr, "every control has its window");
    // The button may be bound to the handler or to nothing; either way a
    // press leaves the input alone and shows no error.
    Form1->Memo1->SetText("\xC0");
    Form1->Button1->Click();
    const std::string shown = Form1->Memo2->Text();
    fuzz::Require(shown.empty() || shown == "\\192", "a press encodes or does nothing", fuzz::Shown(shown));
    fuzz::Require(Form1->Memo1->Text() == "\xC0", "the input box is left as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* toolkit = new CountingToolkit;
    toolkit->Resources["TFORM1"] = text;
    {
        platform::TApplication application{std::unique_ptr<platform::Toolkit>(toolkit)};
        const platform::RecordedErrorBoxes boxes(application);
        // Text one and a half times the designed height, so that every
        // place and size goes through the scaling.
        const platform::FixedZeroHeight measured(application, 20);
        try {
            application.CreateForm(Form1);
        } catch (const platform::EReadError& error) {
            fuzz::Require(Form1 == nullptr, "a form that failed is not left in its global");
            fuzz::Require(LiveForms == 0, "a form that failed leaves no window behind");
            fuzz::Require(NamesAPlace(error.what(), text), "a read error names its place in the text", error.what());
            return 0;
        } catch (const std::exception& error) {
            fuzz::Require(false, "a description fails only with a read error",
                          platform::ExceptionClassName(error) + ": " + error.what());
        }
        CheckWorkingWindow(*toolkit);
        fuzz::Require(boxes.Boxes.empty(), "a working window shows no error box");
    }
    fuzz::Require(Form1 == nullptr && LiveForms == 0, "the application takes its window with it");
    return 0;
}
