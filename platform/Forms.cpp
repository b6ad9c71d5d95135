#include "Forms.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "Application.h"
#include "Cp1251.h"
#include "Exceptions.h"
#include "Scaling.h"
#include "Unicode.h"

namespace platform {

TComponent::~TComponent() { DestroyComponents(); }

// Later components may refer to earlier ones, so they go first.
void TComponent::DestroyComponents() {
    while (!components_.empty()) components_.pop_back();
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    components_.push_back(std::move(component));
}

TApplication& ApplicationOf(const TComponent& component) {
    for (const TComponent* owner = &component; owner; owner = owner->Owner()) {
        if (auto* application = dynamic_cast<const TApplication*>(owner))
            return const_cast<TApplication&>(*application);
    }
    if (!Application) throw Exception("No application object");
    return *Application;
}

void ThrowReadError(const std::string& owner, const PropertyDescription& property, const std::string& what) {
    throw EReadError("Error reading " + owner + "." + property.Name + " at line " +
                     std::to_string(property.Where.Line) + ", column " + std::to_string(property.Where.Column) +
                     ": " + what);
}

namespace {

int IntegerOf(const std::string& owner, const PropertyDescription& property) {
    if (property.Value.Type != PropertyValue::Kind::Integer) ThrowReadError(owner, property, "Invalid property value");
    return static_cast<int>(property.Value.Integer);
}

std::string StringOf(const std::string& owner, const PropertyDescription& property) {
    if (property.Value.Type != PropertyValue::Kind::String) ThrowReadError(owner, property, "Invalid property value");
    return property.Value.Text;
}

// The layer draws only what these values describe; any other value would be
// silently ignored, so it is refused instead.
void CheckIdentifier(const std::string& owner, const PropertyDescription& property,
                     std::initializer_list<std::string_view> allowed) {
    const PropertyValue& value = property.Value;
    if (value.Type != PropertyValue::Kind::Identifier ||
        std::find(allowed.begin(), allowed.end(), value.Text) == allowed.end())
        ThrowReadError(owner, property, "Invalid property value");
}

void CheckSet(const std::string& owner, const PropertyDescription& property,
              std::initializer_list<std::string_view> allowed) {
    const PropertyValue& value = property.Value;
    if (value.Type != PropertyValue::Kind::Set) ThrowReadError(owner, property, "Invalid property value");
    for (const std::string& item : value.Items) {
        if (std::find(allowed.begin(), allowed.end(), item) == allowed.end())
            ThrowReadError(owner, property, "Invalid property value " + item);
    }
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::unique_ptr<TControl> MakeControl(const std::string& className, TComponent* Owner) {
    if (className == "TLabel") return std::make_unique<TLabel>(Owner);
    if (className == "TMemo") return std::make_unique<TMemo>(Owner);
    if (className == "TButton") return std::make_unique<TButton>(Owner);
    return nullptr;
}

}  // namespace

// --- controls -------------------------------------------------------------

Bounds TControl::BoundsRect() const { return native_ ? native_->GetBounds() : spec_.Place; }

void TControl::SetFocus() {
    if (native_) native_->SetFocus();
}

bool TControl::ReadProperty(const PropertyDescription& property, TForm& /*form*/) {
    const std::string& name = property.Name;
    if (name == "Left") spec_.Place.Left = IntegerOf(Name, property);
    else if (name == "Top") spec_.Place.Top = IntegerOf(Name, property);
    else if (name == "Width") spec_.Place.Width = IntegerOf(Name, property);
    else if (name == "Height") spec_.Place.Height = IntegerOf(Name, property);
    else if (name == "TabOrder" && TakesFocus()) spec_.TabOrder = IntegerOf(Name, property);
    else return false;
    return true;
}

std::string TLabel::Caption() const { return native_ ? Utf16ToUtf8(native_->Text()) : Utf16ToUtf8(spec_.Caption); }

bool TLabel::ReadProperty(const PropertyDescription& property, TForm& form) {
    if (property.Name != "Caption") return TControl::ReadProperty(property, form);
    spec_.Caption = Utf8ToUtf16(StringOf(Name, property));
    return true;
}

TButton::TButton(TComponent* Owner) : TControl(Owner) {
    spec_.OnClick = [this] { Click(); };
}

std::string TButton::Caption() const { return native_ ? Utf16ToUtf8(native_->Text()) : Utf16ToUtf8(spec_.Caption); }

void TButton::Click() {
    ApplicationOf(*this).Invoke([this] {
        if (OnClick) OnClick(this);
    });
}

bool TButton::ReadProperty(const PropertyDescription& property, TForm& form) {
    if (property.Name == "Caption") {
        spec_.Caption = Utf8ToUtf16(StringOf(Name, property));
    } else if (property.Name == "OnClick") {
        if (property.Value.Type != PropertyValue::Kind::Identifier)
            ThrowReadError(Name, property, "Invalid property value");
        OnClick = form.FindMethod(property.Value.Text);
        if (!OnClick) ThrowReadError(Name, property, "Method " + property.Value.Text + " not found");
    } else {
        return TControl::ReadProperty(property, form);
    }
    return true;
}

TMemo::TMemo(TComponent* Owner) : TControl(Owner) {}

AnsiText TMemo::Text() const {
    if (!native_) return {};
    return codepage::Utf16ToCp1251(native_->Text());
}

void TMemo::SetText(const AnsiText& text) {
    if (!native_) return;
    const std::u16string wanted = codepage::Cp1251ToUtf16(NormalizeLineBreaks(text));
    if (native_->Text() == wanted) return;
    if (!native_->SetText(wanted)) throw EInvalidOperation("Text exceeds memo capacity");
}

// --- the form -------------------------------------------------------------

// The form's own properties as stored, before scaling.
struct TForm::Design {
    std::u16string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    FontSpec Font{"Tahoma", -11};
    int PixelsPerInch = 96;
    int TextHeight = 13;
};

TForm::TForm(TComponent& Owner, std::string className) : TControl(&Owner), className_(std::move(className)) {}

TForm::~TForm() = default;

std::string TForm::Caption() const { return form_ ? Utf16ToUtf8(form_->Text()) : std::string(); }

std::vector<TControl*> TForm::Controls() const {
    std::vector<TControl*> controls;
    for (const auto& component : Components()) {
        if (auto* control = dynamic_cast<TControl*>(component.get())) controls.push_back(control);
    }
    return controls;
}

TForm::Handler TForm::FindMethod(const std::string& name) const {
    const auto found = methods_.find(name);
    return found == methods_.end() ? Handler() : found->second;
}

void TForm::ReadResource() {
    const std::string resource = UpperCase(className_);
    const auto text = ApplicationOf(*this).Widgets().Resource(resource);
    if (!text) throw EResNotFound("Resource " + resource + " not found");
    ReadDescription(*text);
}

void TForm::ReadFormProperty(const PropertyDescription& property, Design& design) {
    const std::string& name = property.Name;
    const std::string& owner = Name;
    if (name == "Left" || name == "Top") {
        IntegerOf(owner, property);  // the window system places the form
    } else if (name == "Caption") {
        design.Caption = Utf8ToUtf16(StringOf(owner, property));
    } else if (name == "ClientWidth") {
        design.ClientWidth = IntegerOf(owner, property);
    } else if (name == "ClientHeight") {
        design.ClientHeight = IntegerOf(owner, property);
    } else if (name == "PixelsPerInch") {
        design.PixelsPerInch = IntegerOf(owner, property);
    } else if (name == "TextHeight") {
        design.TextHeight = IntegerOf(owner, property);
    } else if (name == "Font.Name") {
        design.Font.Name = StringOf(owner, property);
    } else if (name == "Font.Height") {
        design.Font.Height = IntegerOf(owner, property);
    } else if (name == "BorderStyle") {
        CheckIdentifier(owner, property, {"bsSizeable"});
    } else if (name == "BorderIcons") {
        CheckSet(owner, property, {"biSystemMenu", "biMinimize", "biMaximize"});
    } else if (name == "Color") {
        CheckIdentifier(owner, property, {"clBtnFace"});
    } else if (name == "Font.Charset") {
        CheckIdentifier(owner, property, {"DEFAULT_CHARSET"});
    } else if (name == "Font.Color") {
        CheckIdentifier(owner, property, {"clWindowText"});
    } else if (name == "Font.Style") {
        CheckSet(owner, property, {});
    } else if (name == "Position") {
        CheckIdentifier(owner, property, {"poDefaultPosOnly"});
    } else {
        ThrowReadError(owner, property, "Property " + name + " does not exist");
    }
}

std::unique_ptr<TControl> TForm::ReadChild(const ObjectDescription& child, std::map<std::string, bool>& bound) {
    const std::string where = " at line " + std::to_string(child.Where.Line) + ", column " +
                              std::to_string(child.Where.Column);
    auto control = MakeControl(child.ClassName, this);
    if (!control) throw EReadError("Class " + child.ClassName + " not found" + where);
    if (!child.Children.empty()) throw EReadError(child.Name + " cannot hold other controls" + where);
    control->Name = child.Name;
    control->spec_.Name = child.Name;
    control->spec_.Kind = control->Kind();
    const auto field = fields_.find(child.Name);
    if (field == fields_.end()) throw EReadError("Field " + Name + "." + child.Name + " not found" + where);
    if (bound[child.Name]) throw EReadError("A component named " + child.Name + " already exists" + where);
    if (!field->second(control.get()))
        throw EReadError("Field " + Name + "." + child.Name + " is not a " + child.ClassName + where);
    bound[child.Name] = true;
    for (const PropertyDescription& property : child.Properties) {
        if (!control->ReadProperty(property, *this))
            ThrowReadError(child.Name, property, "Property " + property.Name + " does not exist");
    }
    return control;
}

void TForm::ReadDescription(std::string_view text) {
    const ObjectDescription root = ParseFormDescription(text);
    if (root.ClassName != className_)
        throw EReadError("The description is of " + root.ClassName + ", not of " + className_);
    Name = root.Name;
    spec_.Name = root.Name;
    Design design;
    for (const PropertyDescription& property : root.Properties) ReadFormProperty(property, design);

    std::map<std::string, bool> bound;
    std::vector<TControl*> controls;
    int nextTabOrder = 0;
    for (const ObjectDescription& child : root.Children) {
        auto control = ReadChild(child, bound);
        // Focusable controls without a stored tab order follow in creation order.
        if (control->TakesFocus() && control->spec_.TabOrder < 0) control->spec_.TabOrder = nextTabOrder;
        if (control->TakesFocus()) nextTabOrder = std::max(nextTabOrder, control->spec_.TabOrder + 1);
        controls.push_back(control.get());
        InsertComponent(std::move(control));
    }
    // A field left unbound would be a null the form's code would trip over later.
    for (const auto& [name, bind] : fields_) {
        if (!bound[name]) throw EReadError("Component " + name + " is missing from the description of " + Name);
    }
    CreateWindows(design, controls);
}

void TForm::CreateWindows(const Design& design, const std::vector<TControl*>& controls) {
    TApplication& application = ApplicationOf(*this);
    Toolkit& toolkit = application.Widgets();
    const FontSpec font = ScaleFontToScreen(design.Font, design.PixelsPerInch, toolkit.ScreenPixelsPerInch());
    const Scaling scaling(application.MeasureZeroHeight(font), design.TextHeight);

    FormSpec spec;
    spec.Name = Name;
    spec.Caption = design.Caption;
    spec.ClientArea = {0, 0, scaling.Scale(design.ClientWidth), scaling.Scale(design.ClientHeight)};
    spec.Font = font;
    form_ = toolkit.CreateForm(spec);
    native_ = form_.get();

    for (TControl* control : controls) {
        ControlSpec place = control->spec_;
        place.Place = scaling.Scale(control->spec_.Place);
        control->native_ = &form_->AddControl(place);
    }
    // The form opens with the focus on the first control in tab order.
    TControl* first = nullptr;
    for (TControl* control : controls) {
        if (control->TakesFocus() && (!first || control->spec_.TabOrder < first->spec_.TabOrder)) first = control;
    }
    if (first) first->SetFocus();
}

}  // namespace platform
