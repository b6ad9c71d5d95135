// Forms: components, controls and the form that builds itself from its stored description.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormDescription.h"
#include "platform/Toolkit.h"

namespace platform {

class TApplication;

class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const { return "TObject"; }
};

// Owns the components created with it as owner; they go when it goes.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner = nullptr) : owner_(Owner) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    std::string ClassName() const override { return "TComponent"; }
    TComponent* Owner() const { return owner_; }
    // Owned components in creation order.
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
    std::string Name;

protected:
    void InsertComponent(std::unique_ptr<TComponent> component);
    // Frees the owned components now, newest first; for owners whose own
    // members must outlive them.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<std::unique_ptr<TComponent>> components_;
};

// The application a component belongs to: the nearest owner that is one,
// else the global Application.
TApplication& ApplicationOf(const TComponent& component);

class TForm;

class TControl : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TControl"; }
    // Place and size in the parent's client area, as the control has them now.
    Bounds BoundsRect() const;
    int TabOrder() const { return design_.TabOrder; }
    void SetFocus();
    // The toolkit's control, once the form has created it.
    NativeControl* Native() const { return native_; }

protected:
    friend class TForm;
    virtual ControlKind Kind() const = 0;
    virtual bool TakesFocus() const { return true; }
    // False when the property is not one of this control's.
    virtual bool ReadProperty(const PropertyDescription& property, TForm& form);

    ControlDesign design_;
    NativeControl* native_ = nullptr;
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    std::string ClassName() const override { return "TLabel"; }
    std::string Caption() const;  // UTF-8

protected:
    ControlKind Kind() const override { return ControlKind::Label; }
    bool TakesFocus() const override { return false; }
    bool ReadProperty(const PropertyDescription& property, TForm& form) override;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner);
    std::string ClassName() const override { return "TButton"; }
    std::string Caption() const;  // UTF-8
    // Does what a click with the mouse does: runs OnClick inside the
    // application's guard, so an error shows the error box and goes no further.
    void Click();
    std::function<void(TObject* Sender)> OnClick;

protected:
    ControlKind Kind() const override { return ControlKind::Button; }
    bool ReadProperty(const PropertyDescription& property, TForm& form) override;
};

// The whole text of a box, as a list of lines would give it: windows-1251
// bytes, one a character, lines broken by CR LF (the encoder's AnsiText).
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    void Clear() { SetText({}); }
};

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* Owner);
    std::string ClassName() const override { return "TMemo"; }

    // The box's text in windows-1251, line breaks as CR LF. Throws
    // codepage::TextFault for a character windows-1251 lacks.
    std::string Text() const;
    // Lone CR and LF become line breaks as CR LF does; the box is left alone
    // when it already holds that text. Throws EInvalidOperation "Text
    // exceeds memo capacity" when the box refuses it.
    void SetText(const std::string& text);
    void Clear() { SetText({}); }

private:
    class TMemoStrings : public TStrings {
    public:
        explicit TMemoStrings(TMemo& memo) : memo_(memo) {}
        std::string Text() const override { return memo_.Text(); }
        void SetText(const std::string& text) override { memo_.SetText(text); }

    private:
        TMemo& memo_;
    };
    TMemoStrings lines_{*this};

public:
    TStrings* const Lines = &lines_;

protected:
    ControlKind Kind() const override { return ControlKind::Memo; }

private:
    bool Holds(MemoText& memo, const std::string& text) const;
};

// A form builds itself from the description stored under its class name in
// capitals. The subclass publishes its fields and methods by name, then
// calls ReadResource from its constructor.
class TForm : public TControl {
public:
    TForm(TComponent& Owner, std::string className);
    ~TForm() override;
    std::string ClassName() const override { return className_; }
    std::string Caption() const;  // UTF-8
    NativeForm& Native() const { return *form_; }
    // The controls in creation order.
    std::vector<TControl*> Controls() const;

    using Handler = std::function<void(TObject* Sender)>;
    Handler FindMethod(const std::string& name) const;

protected:
    template <class T>
    void PublishField(const std::string& name, T*& field) {
        fields_[name] = [&field](TComponent* component) {
            auto* typed = dynamic_cast<T*>(component);
            if (typed) field = typed;
            return typed != nullptr;
        };
    }
    template <class F>
    void PublishMethod(const std::string& name, void (F::*method)(TObject*)) {
        methods_[name] = [this, method](TObject* Sender) { (static_cast<F*>(this)->*method)(Sender); };
    }
    // Throws EResNotFound when the executable lacks the description and
    // EReadError when it cannot be applied.
    void ReadResource();
    void ReadDescription(std::string_view text);

    ControlKind Kind() const override { return ControlKind::Label; }

private:
    struct Stored;
    void ReadFormProperty(const PropertyDescription& property, Stored& stored);
    std::unique_ptr<TControl> ReadChild(const ObjectDescription& child, std::map<std::string, bool>& bound);
    void CreateWindows(const Stored& stored, const std::vector<TControl*>& controls);

    std::string className_;
    std::map<std::string, std::function<bool(TComponent*)>> fields_;
    std::map<std::string, Handler> methods_;
    std::unique_ptr<NativeForm> form_;
};

// "Error reading Form1.Font.Name at line 3, column 5: <what>", for faults
// found while applying a description.
[[noreturn]] void ThrowReadError(const std::string& owner, const PropertyDescription& property,
                                 const std::string& what);

}  // namespace platform
