/*
 * Builds live windows from a stored form description and carries text between the program and the
 * toolkit's controls. Reading comes first: the text is parsed, the form's properties go into a
 * temporary store, and each child becomes an owned control bound to a published field. Windows are
 * created only after the whole description has been accepted, with sizes scaled to the screen. A
 * control keeps its design in stored units beside a pointer to its native counterpart, and its
 * methods must cope with that pointer still being null. Fields and handlers have to be published
 * before reading, because names are looked up during it.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Scaling.h"

namespace platform {

// Runs after the members of derived classes are gone. An owner that has already called
// DestroyComponents itself loses nothing, as the second call finds an empty list.
TComponent::~TComponent() { DestroyComponents(); }

// Later components may refer to earlier ones, so they go first.
void TComponent::DestroyComponents() {
    while (!components_.empty()) components_.pop_back();
}

// Takes over ownership only; the component's Owner was fixed when it was constructed and is not
// changed here.
void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    components_.push_back(std::move(component));
}

// The walk starts at the component itself, so an application finds itself; a button goes through
// its form to the form's owner. The global is consulted only when the chain ends without an
// application.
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

// The parser refuses magnitudes above the int maximum, so the narrowing cast loses nothing.
int IntegerOf(const std::string& owner, const PropertyDescription& property) {
    if (property.Value.Type != PropertyValue::Kind::Integer) ThrowReadError(owner, property, "Invalid property value");
    return static_cast<int>(property.Value.Integer);
}

// Identifiers are kept in Text as well, so the kind must be checked: Caption = Hello without
// quotes is refused.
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

// An empty set passes whatever is allowed, and with an empty allowed list it is the only set that
// passes.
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

// Every read error names a place in the description; one about a whole
// object names where the object starts.
std::string At(TextPosition where) {
    return " at line " + std::to_string(where.Line) + ", column " + std::to_string(where.Column);
}

// Class names are compared with their case. Null means an unknown class; the caller reports it,
// since it knows the position.
std::unique_ptr<TControl> MakeControl(const std::string& className, TComponent* Owner) {
    if (className == "TLabel") return std::make_unique<TLabel>(Owner);
    if (className == "TMemo") return std::make_unique<TMemo>(Owner);
    if (className == "TButton") return std::make_unique<TButton>(Owner);
    return nullptr;
}

}  // namespace

// --- controls -------------------------------------------------------------

Bounds TControl::BoundsRect() const { return native_ ? native_->GetBounds() : design_.BoundsRect; }

void TControl::SetFocus() {
    if (native_) native_->SetFocus();
}

// Values go into design_ in stored units and reach a window only through CreateWindows. For a
// control that takes no focus, TabOrder falls through to false and is reported as a property that
// does not exist.
bool TControl::ReadProperty(const PropertyDescription& property, TForm& /*form*/) {
    const std::string& name = property.Name;
    if (name == "Left") design_.BoundsRect.Left = IntegerOf(Name, property);
    else if (name == "Top") design_.BoundsRect.Top = IntegerOf(Name, property);
    else if (name == "Width") design_.BoundsRect.Width = IntegerOf(Name, property);
    else if (name == "Height") design_.BoundsRect.Height = IntegerOf(Name, property);
    else if (name == "TabOrder" && TakesFocus()) design_.TabOrder = IntegerOf(Name, property);
    else return false;
    return true;
}

std::string TLabel::Caption() const { return native_ ? codepage::Utf16ToUtf8(native_->Text()) : codepage::Utf16ToUtf8(design_.Caption); }

bool TLabel::ReadProperty(const PropertyDescription& property, TForm& form) {
    if (property.Name != "Caption") return TControl::ReadProperty(property, form);
    design_.Caption = codepage::Utf8ToUtf16(StringOf(Name, property));
    return true;
}

// The design handed to the toolkit carries this callback, so a mouse click takes the same guarded
// path as a call to Click. It captures this, so the button must still exist when it runs.
TButton::TButton(TComponent* Owner) : TControl(Owner) {
    design_.OnClick = [this] { Click(); };
}

std::string TButton::Caption() const { return native_ ? codepage::Utf16ToUtf8(native_->Text()) : codepage::Utf16ToUtf8(design_.Caption); }

// OnClick is looked up at the moment of the click, so a handler assigned later takes effect;
// without one the click does nothing.
void TButton::Click() {
    ApplicationOf(*this).Invoke([this] {
        if (OnClick) OnClick(this);
    });
}

bool TButton::ReadProperty(const PropertyDescription& property, TForm& form) {
    if (property.Name == "Caption") {
        design_.Caption = codepage::Utf8ToUtf16(StringOf(Name, property));
    } else if (property.Name == "OnClick") {
        if (property.Value.Type != PropertyValue::Kind::Identifier)
            ThrowReadError(Name, property, "Invalid property value");
        // The name must match a published method exactly. FindMethod answers an unknown name with
        // an empty handler, which is turned into a read error here rather than left as a dead
        // button.
        OnClick = form.FindMethod(property.Value.Text);
        if (!OnClick) ThrowReadError(Name, property, "Method " + property.Value.Text + " not found");
    } else {
        return TControl::ReadProperty(property, form);
    }
    return true;
}

TMemo::TMemo(TComponent* Owner) : TControl(Owner) {}

// The code page and the control's line breaks in one pass each way; the
// control's own buffer is read and written, never copied on this side.
std::string TMemo::Text() const {
    // Stays empty while there is no native control or it offers no memo text. The lent view is
    // used only inside the callback; what is returned is the converted copy.
    std::string text;
    if (MemoText* memo = native_ ? native_->Memo() : nullptr)
        memo->Lend([&](std::u16string_view held) { text = codepage::Utf16ToCp1251(held, memo->LineBreaks()); });
    return text;
}

void TMemo::SetText(const std::string& text) {
    MemoText* memo = native_ ? native_->Memo() : nullptr;
    // Before the window exists there is nothing to write to, and the text is not kept for later.
    if (!memo || Holds(*memo, text)) return;
    const codepage::LineBreaks breaks = memo->LineBreaks();
    // Holds the bytes not yet converted. The callback fills at most room units and drops what it
    // took, so a further call goes on where the last one stopped.
    std::string_view rest = text;
    const bool taken = memo->Write(codepage::Utf16Room(text.size(), breaks), [&](char16_t* out, std::size_t room) {
        const codepage::Utf16Piece piece = codepage::Cp1251ToUtf16(rest, breaks, out, room);
        rest.remove_prefix(piece.Taken);
        return piece.Written;
    });
    if (!taken) throw EInvalidOperation("Text exceeds memo capacity");
}

// Lengths first: the box is read only when it holds as many units as the
// text would take, and never when either is empty.
bool TMemo::Holds(MemoText& memo, const std::string& text) const {
    const std::size_t held = memo.Length();
    if (held == 0 || text.empty()) return held == 0 && text.empty();
    // The buffer gets the room reckoned from the byte count and is then cut to the units really
    // written. Comparing after conversion means texts that differ only in the style of their line
    // breaks count as equal.
    std::u16string wanted(codepage::Utf16Room(text.size(), memo.LineBreaks()), u'\0');
    wanted.resize(codepage::Cp1251ToUtf16(text, memo.LineBreaks(), wanted.data(), wanted.size()).Written);
    if (wanted.size() != held) return false;
    bool same = false;
    memo.Lend([&](std::u16string_view current) { same = current == wanted; });
    return same;
}

// --- the form -------------------------------------------------------------

// The form's own properties as stored, before scaling.
struct TForm::Stored {
    // The defaults below stand for properties the description leaves out.
    std::u16string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    FontDesign Font{"Tahoma", -11};
    int PixelsPerInch = 96;
    int TextHeight = 13;
};

// Only the names and owner are set here. Native() dereferences form_, so it must not be called
// until ReadDescription has created the window.
TForm::TForm(TComponent& Owner, std::string className) : TControl(&Owner), className_(std::move(className)) {}

TForm::~TForm() = default;

// Empty until the window exists; the stored caption is not kept in the form.
std::string TForm::Caption() const { return form_ ? codepage::Utf16ToUtf8(form_->Text()) : std::string(); }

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

// The class name in capitals is the key, so TForm1 is looked up as TFORM1.
void TForm::ReadResource() {
    const std::string resource = UpperCase(className_);
    const auto text = ApplicationOf(*this).Backend().Resource(resource);
    if (!text) throw EResNotFound("Resource " + resource + " not found");
    ReadDescription(*text);
}

// Error messages use Name, so ReadDescription must set it before calling this. Properties that
// change nothing are still checked, and when one is repeated the last value wins.
void TForm::ReadFormProperty(const PropertyDescription& property, Stored& stored) {
    const std::string& name = property.Name;
    const std::string& owner = Name;
    if (name == "Left" || name == "Top") {
        IntegerOf(owner, property);  // the window system places the form
    } else if (name == "Caption") {
        stored.Caption = codepage::Utf8ToUtf16(StringOf(owner, property));
    } else if (name == "ClientWidth") {
        stored.ClientWidth = IntegerOf(owner, property);
    } else if (name == "ClientHeight") {
        stored.ClientHeight = IntegerOf(owner, property);
    } else if (name == "PixelsPerInch") {
        stored.PixelsPerInch = IntegerOf(owner, property);
    } else if (name == "TextHeight") {
        stored.TextHeight = IntegerOf(owner, property);
    } else if (name == "Font.Name") {
        stored.Font.Name = StringOf(owner, property);
    } else if (name == "Font.Height") {
        stored.Font.Height = IntegerOf(owner, property);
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

// The field is bound before the properties are read, and it receives a plain pointer; ownership
// stays with the returned unique_ptr until the caller inserts it.
std::unique_ptr<TControl> TForm::ReadChild(const ObjectDescription& child, std::map<std::string, bool>& bound) {
    const std::string where = At(child.Where);
    auto control = MakeControl(child.ClassName, this);
    if (!control) throw EReadError("Class " + child.ClassName + " not found" + where);
    if (!child.Children.empty()) throw EReadError(child.Name + " cannot hold other controls" + where);
    control->Name = child.Name;
    control->design_.Name = child.Name;
    control->design_.Kind = control->Kind();
    const auto field = fields_.find(child.Name);
    if (field == fields_.end()) throw EReadError("Field " + Name + "." + child.Name + " not found" + where);
    // The lookup adds a false entry for a new name, so only a second child of the same name is
    // refused here.
    if (bound[child.Name]) throw EReadError("A component named " + child.Name + " already exists" + where);
    // The binder leaves the field untouched and returns false when the control is not of the
    // field's type.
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
        throw EReadError("The description is of " + root.ClassName + ", not of " + className_ + At(root.Where));
    Name = root.Name;
    design_.Name = root.Name;
    Stored stored;
    for (const PropertyDescription& property : root.Properties) ReadFormProperty(property, stored);

    std::map<std::string, bool> bound;
    std::vector<TControl*> controls;
    // The next free tab order, one above the highest so far. With stored orders 5, none, 2, none
    // the controls get 5, 6, 2 and 7: the max keeps the late 2 from pulling the count back. A
    // negative order counts as not stored.
    int nextTabOrder = 0;
    for (const ObjectDescription& child : root.Children) {
        auto control = ReadChild(child, bound);
        // Focusable controls without a stored tab order follow in creation order.
        if (control->TakesFocus() && control->design_.TabOrder < 0) control->design_.TabOrder = nextTabOrder;
        if (control->TakesFocus()) nextTabOrder = std::max(nextTabOrder, control->design_.TabOrder + 1);
        // The plain pointer is taken before the move and stays valid, because growing the
        // component list moves the owners and not the controls.
        controls.push_back(control.get());
        InsertComponent(std::move(control));
    }
    // A field left unbound would be a null the form's code would trip over later.
    for (const auto& [name, bind] : fields_) {
        if (!bound[name])
            throw EReadError("Component " + name + " is missing from the description of " + Name + At(root.Where));
    }
    // Comes last, so a description refused by the checks above never opens a window.
    CreateWindows(stored, controls);
}

void TForm::CreateWindows(const Stored& stored, const std::vector<TControl*>& controls) {
    TApplication& application = ApplicationOf(*this);
    Toolkit& toolkit = application.Backend();
    // The font must be scaled first: the height of "0" is measured in the font the form will
    // really use, and that height against the stored TextHeight sets the scale for all sizes
    // below.
    const FontDesign font = ScaleFontToScreen(stored.Font, stored.PixelsPerInch, toolkit.ScreenPixelsPerInch());
    const Scaling scaling(application.MeasureZeroHeight(font), stored.TextHeight);

    FormDesign design;
    design.Name = Name;
    design.Caption = stored.Caption;
    design.ClientArea = {0, 0, scaling.Scale(stored.ClientWidth), scaling.Scale(stored.ClientHeight)};
    design.Font = font;
    form_ = toolkit.CreateForm(design);
    // Lets the methods inherited from TControl, such as BoundsRect and SetFocus, act on the form's
    // own window; form_ remains the owner.
    native_ = form_.get();

    for (TControl* control : controls) {
        // A copy is scaled, so design_ keeps the stored units.
        ControlDesign scaled = control->design_;
        scaled.BoundsRect = scaling.Scale(control->design_.BoundsRect);
        control->native_ = &form_->AddControl(scaled);
    }
    // The form opens with the focus on the first control in tab order.
    TControl* first = nullptr;
    for (TControl* control : controls) {
        // The strict comparison lets the earlier control win a tie: orders 2, 0, 0 choose the
        // second control.
        if (control->TakesFocus() && (!first || control->design_.TabOrder < first->design_.TabOrder)) first = control;
    }
    // Runs after all controls have their native counterparts, since SetFocus does nothing without
    // one.
    if (first) first->SetFocus();
}

}  // namespace platform
