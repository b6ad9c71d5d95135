/*
 * Ties the forms' lifetime, the title, the main loop and error reporting to one toolkit, which the
 * application owns. Forms are adopted first, and the first becomes the main form that Run hands to
 * the toolkit. Exceptions caught by Invoke pass through HandleException and ShowException to
 * ErrorBox, which shows a box or records it. Two scoped helpers swap an override into the
 * application and put the previous one back.
 */
#include "platform/Application.h"

#include "codepage/Unicode.h"
#include "platform/Exceptions.h"

namespace platform {

TApplication* Application = nullptr;

TApplication::TApplication(std::unique_ptr<Toolkit> toolkit) : toolkit_(std::move(toolkit)) {
    // The first application alive takes the global; a later one leaves it alone.
    if (!Application) Application = this;
}

TApplication::~TApplication() {
    // These callbacks run while the forms still exist, before DestroyComponents.
    for (auto& clear : clearReferences_) clear();
    mainForm_ = nullptr;
    // The forms' windows must go while the toolkit that made them is still there.
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

TApplication::TTitle& TApplication::TTitle::operator=(std::string_view utf8) {
    text_ = codepage::Utf8ToUtf16(utf8);
    application_.Backend().SetTitle(text_);
    return *this;
}

std::u16string TApplication::TTitle::Text() const {
    if (!text_.empty()) return text_;
    std::u16string name = codepage::Utf8ToUtf16(application_.Backend().ModuleFileName());
    const auto dot = name.rfind(u'.');
    // Only the last extension goes, so "tool.v2.exe" gives "tool.v2"; a name whose only dot comes
    // first stays whole.
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    return name;
}

void TApplication::AdoptForm(TForm* form, std::function<void()> clearReference) {
    InsertComponent(std::unique_ptr<TComponent>(form));
    clearReferences_.push_back(std::move(clearReference));
    if (!mainForm_) mainForm_ = form;
}

void TApplication::Run() { Run(toolkit_->StartupShowCommand()); }

void TApplication::Run(ShowCommand show) {
    // With no form adopted, the loop never starts.
    if (!mainForm_) return;
    toolkit_->Run(mainForm_->Native(), show);
}

void TApplication::ErrorBox(std::u16string_view caption, std::u16string_view text) {
    if (recordedBoxes_)
        recordedBoxes_->Boxes.emplace_back(caption, text);
    else
        toolkit_->ShowErrorBox(caption, text);
}

int TApplication::MeasureZeroHeight(const FontDesign& font) const {
    // Zero means no override, so the toolkit measures.
    return fixedZeroHeight_ ? fixedZeroHeight_ : toolkit_->MeasureZeroHeight(font);
}

// Saving the previous recorder lets scopes nest, provided they end in reverse order.
RecordedErrorBoxes::RecordedErrorBoxes(TApplication& application)
    : application_(application), previous_(std::exchange(application.recordedBoxes_, this)) {}

RecordedErrorBoxes::~RecordedErrorBoxes() { application_.recordedBoxes_ = previous_; }

FixedZeroHeight::FixedZeroHeight(TApplication& application, int height)
    : application_(application), previous_(std::exchange(application.fixedZeroHeight_, height)) {}

FixedZeroHeight::~FixedZeroHeight() { application_.fixedZeroHeight_ = previous_; }

std::u16string WithFullStop(std::u16string message) {
    // Compares code units: "failed" gains a stop, while an ending "." or "!" is not above U+002E
    // and stays.
    if (!message.empty() && message.back() > u'.') message += u'.';
    return message;
}

void TApplication::ShowException(const std::exception& error) {
    ErrorBox(Title.Text(), WithFullStop(codepage::Utf8ToUtf16(error.what())));
}

void TApplication::HandleException() noexcept {
    try {
        try {
            // Rethrows the exception being handled, so this must be called from within a catch
            // block; with none active, throw ends the program through std::terminate.
            throw;
        } catch (const std::bad_alloc&) {
            // The user is told what happened, not the C++ name of it.
            ShowException(Exception("Out of memory"));
        } catch (const std::exception& error) {
            ShowException(error);
        } catch (...) {
            ShowException(Exception("Unknown exception"));
        }
    } catch (...) {
        // Showing the box failed too (out of memory, most likely); there is
        // nothing left to tell the user with, and the loop must go on.
    }
}

void TApplication::Invoke(const std::function<void()>& handler) noexcept {
    try {
        // An empty handler throws std::bad_function_call, which is reported like any other
        // exception.
        handler();
    } catch (...) {
        HandleException();
    }
}

}  // namespace platform
