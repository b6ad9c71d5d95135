// FakeToolkit: a toolkit with no windows, recording what the form library asks of it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Toolkit.h"

namespace fake {

// Stands in for a windowing system by keeping everything in memory, so a test can read back what
// the form library asked for and can set the resources, the pixels per inch and the memo capacity
// it meets. Toolkit makes a Form and keeps a plain pointer to it in LastForm; the Form makes and
// owns its Controls. The specs given at creation are kept and SetBounds changes them in place, so
// they show the present bounds, not the first ones.
class Control : public platform::NativeControl {
public:
    explicit Control(platform::ControlSpec spec) : Spec(std::move(spec)), Held(Spec.Caption) {}
    void SetBounds(const platform::Bounds& bounds) override { Spec.Place = bounds; }
    platform::Bounds GetBounds() const override { return Spec.Place; }
    std::u16string Text() const override { return Held; }
    bool SetText(std::u16string_view text) override {
        // Counted before the length check, so a refused write counts too.
        ++Writes;
        // A text of exactly Capacity units still fits. With Capacity 3, "abc" is taken and "abcd"
        // is refused, leaving Held as it was.
        if (text.size() > Capacity) return false;
        Held = text;
        return true;
    }
    void SetFocus() override { Focused = true; }

    // Must stay declared before Held, whose initializer reads Spec.Caption.
    platform::ControlSpec Spec;
    std::u16string Held;
    std::size_t Capacity = 1000;
    int Writes = 0;
    bool Focused = false;
};

class Form : public platform::NativeForm {
public:
    explicit Form(platform::FormSpec spec) : Spec(std::move(spec)) {}
    void SetBounds(const platform::Bounds& bounds) override { Spec.ClientArea = bounds; }
    platform::Bounds GetBounds() const override { return Spec.ClientArea; }
    std::u16string Text() const override { return Spec.Caption; }
    bool SetText(std::u16string_view text) override {
        Spec.Caption = text;
        return true;
    }
    void SetFocus() override {}
    platform::NativeControl& AddControl(const platform::ControlSpec& spec) override {
        Controls.push_back(std::make_unique<Control>(spec));
        return *Controls.back();
    }

    platform::FormSpec Spec;
    std::vector<std::unique_ptr<Control>> Controls;
};

class Toolkit : public platform::Toolkit {
public:
    std::optional<std::string> Resource(std::string_view name) override {
        const auto found = Resources.find(std::string(name));
        if (found == Resources.end()) return std::nullopt;
        return found->second;
    }
    int ScreenPixelsPerInch() override { return PixelsPerInch; }
    // Expects a negative Height: -11 gives 13 and -14 gives 16.
    int MeasureZeroHeight(const platform::FontSpec& font) override { return -font.Height + 2; }
    std::unique_ptr<platform::NativeForm> CreateForm(const platform::FormSpec& spec) override {
        auto form = std::make_unique<Form>(spec);
        // The caller owns the form, so LastForm is valid only while the caller keeps it.
        LastForm = form.get();
        return form;
    }
    void SetTitle(std::u16string_view title) override { Title = title; }
    platform::ShowCommand StartupShowCommand() override { return platform::ShowCommand::Normal; }
    // Returns at once instead of looping; an entry in Shown is the sign that the program got this
    // far.
    int Run(platform::NativeForm&, platform::ShowCommand show) override {
        Shown.push_back(show);
        return 0;
    }
    void ShowErrorBox(std::u16string_view, std::u16string_view) override {}
    std::string ModuleFileName() override { return "vornelik"; }
    std::uintptr_t ModuleBase() override { return 0; }

    std::map<std::string, std::string> Resources;
    int PixelsPerInch = 96;
    std::u16string Title;
    Form* LastForm = nullptr;
    std::vector<platform::ShowCommand> Shown;
};

}  // namespace fake
