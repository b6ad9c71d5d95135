// FakeToolkit: a toolkit with no windows, recording what the form library asks of it.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Toolkit.h"

namespace fake {

// Its text breaks lines with CR LF, as a Windows edit control does.
class Control : public platform::NativeControl, public platform::MemoText {
public:
    // Held reads the caption from Design and not from the moved-from parameter. This works because
    // Design is declared before Held, and members are initialised in the order of their
    // declaration.
    explicit Control(platform::ControlDesign design) : Design(std::move(design)), Held(Design.Caption) {}
    void SetBounds(const platform::Bounds& bounds) override { Design.BoundsRect = bounds; }
    platform::Bounds GetBounds() const override { return Design.BoundsRect; }
    std::u16string Text() const override { return Held; }
    bool SetText(std::u16string_view text) override { return Write(text.size(), platform::PiecesOf(text)); }
    void SetFocus() override { Focused = true; }
    MemoText* Memo() override { return Design.Kind == platform::ControlKind::Memo ? this : nullptr; }

    codepage::LineBreaks LineBreaks() const override { return codepage::LineBreaks::CrLf; }
    std::size_t Length() const override { return Held.size(); }
    void Lend(const std::function<void(std::u16string_view)>& read) const override { read(Held); }
    // Takes the text PieceSize units at a time, as a toolkit that copies it in does.
    bool Write(std::size_t total, const Pieces& next) override {
        // Counts the attempt before the capacity check, so a refused text is counted too.
        ++Writes;
        std::u16string text;
        // The buffer is never larger than the total: a total of 10 with a PieceSize of 4 is asked
        // for in pieces of up to 4 units, and the loop ends when next returns 0.
        std::u16string piece(std::min(total, PieceSize), u'\0');
        while (const std::size_t written = next(piece.data(), piece.size())) text.append(piece, 0, written);
        // Fewer units than announced are accepted, but more mean the caller broke its promise, so
        // this throws where a full control would return false.
        if (text.size() > total) throw std::logic_error("more than the total");
        // Capacity counts UTF-16 units, CR LF as two; a text of exactly Capacity units still fits.
        if (text.size() > Capacity) return false;
        // Held changes only once the whole text is gathered and fits, so a refusal or a failed
        // allocation before this leaves the old text.
        Held = text;
        return true;
    }

    platform::ControlDesign Design;
    std::u16string Held;
    std::size_t Capacity = 1000;
    std::size_t PieceSize = 4096;
    int Writes = 0;
    bool Focused = false;
};

class Form : public platform::NativeForm {
public:
    explicit Form(platform::FormDesign design) : Design(std::move(design)) {}
    void SetBounds(const platform::Bounds& bounds) override { Design.ClientArea = bounds; }
    platform::Bounds GetBounds() const override { return Design.ClientArea; }
    std::u16string Text() const override { return Design.Caption; }
    bool SetText(std::u16string_view text) override {
        Design.Caption = text;
        return true;
    }
    void SetFocus() override {}
    platform::NativeControl& AddControl(const platform::ControlDesign& design) override {
        Controls.push_back(std::make_unique<Control>(design));
        // Each control has its own heap block, so this reference stays valid while the vector
        // grows, for as long as the form lives.
        return *Controls.back();
    }

    platform::FormDesign Design;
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
    // A height of -11 gives 11 + 2 = 13.
    int MeasureZeroHeight(const platform::FontDesign& font) override { return -font.Height + 2; }
    std::unique_ptr<platform::NativeForm> CreateForm(const platform::FormDesign& design) override {
        auto form = std::make_unique<Form>(design);
        // Not owned: the caller holds the form, and LastForm dangles once it is destroyed.
        LastForm = form.get();
        return form;
    }
    void SetTitle(std::u16string_view title) override { Title = title; }
    platform::ShowCommand StartupShowCommand() override { return platform::ShowCommand::Normal; }
    int Run(platform::NativeForm&, platform::ShowCommand show) override {
        // There is no loop to run: the command is noted and the call returns at once.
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
