/*
 * Gives a GUI pin a value object and links it with the pins at the other end of its wires. An
 * output pin holds a variable, any other pin a control, and a control is connected to the variable
 * of a pin it is wired to. Attach runs the sequence: create the binding, attach the inner
 * elements, tie stored outputs to patch memory, then connect. Afterwards the value text and enum
 * list of an output are read from its variable.
 */
#include "document/Plug_decorator_sdk2.h"

#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/GuiBindingTypes.h"
#include "document/NumberConversion.h"
#include "document/PatchMemoryLink.h"
#include "document/ProjectFileVersion.h"
#include "document/it_plug_destinations.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(Plug_decorator_sdk2, PlugDescriptionDecorator, 1)

namespace {
constexpr int32_t kParameterIdVersion = 111380;
}

Plug_decorator_sdk2::~Plug_decorator_sdk2()
{
    // Objects that the module bound through SetGuiVariable or SetGuiControl leave the flag false
    // and are not deleted here.
    if (!ownsBinding_) return;
    delete guiControl_;
    delete guiVariable_;
}

int Plug_decorator_sdk2::GetParameterId(IPlug* p)
{
    // The inner id decides whether there is a parameter at all. With inner id 3 and own id 7, an
    // auto-duplicating pin answers 7 and another pin 3; inner id -1 gives -1 in both cases.
    const int id = inner_ ? inner_->GetParameterId(p) : -1;
    return (id >= 0 && p->AutoDuplicate()) ? parameterId_ : id;
}

CString Plug_decorator_sdk2::GetValueText(IPlug* p)
{
    // The variable's current value takes precedence over the inner text. Each case casts to the
    // class for that data type; if a module bound a variable of another class, the cast gives null
    // and the inner text is used.
    if (guiVariable_ && p->GetDirection() == DR_OUT) {
        switch (p->GetDatatype()) {
        case DT_ENUM:
            if (auto* v = dynamic_cast<GuiEnumVariable*>(guiVariable_)) return IntToString(v->GetValue());
            break;
        case DT_STRING:
            if (auto* v = dynamic_cast<GuiTextVariable*>(guiVariable_)) return v->GetValue();
            break;
        case DT_BOOL:
            if (auto* v = dynamic_cast<GuiBoolVariable*>(guiVariable_)) return IntToString(v->GetValue() ? 1 : 0);
            break;
        case DT_FLOAT:
            if (auto* v = dynamic_cast<GuiFloatVariable*>(guiVariable_)) return FloatToString(v->GetValue());
            break;
        case DT_INT:
            if (auto* v = dynamic_cast<GuiIntVariable*>(guiVariable_)) return IntToString(v->GetValue());
            break;
        default:
            break;
        }
    }
    return PlugDescriptionDecorator::GetValueText(p);
}

CString Plug_decorator_sdk2::GetEnumList(IPlug* p)
{
    if (p->GetDirection() == DR_OUT) {
        // A dynamic_cast of a null pointer gives null, so a pin without a variable falls through
        // to the inner list.
        if (auto* v = dynamic_cast<GuiEnumVariable*>(guiVariable_)) {
            const CString list = v->GetMetaData().GetEnumList();
            CUG* owner = p->GetOwner();
            return owner ? owner->GetAutoEnumList(p, list) : list;
        }
    }
    return PlugDescriptionDecorator::GetEnumList(p);
}

void Plug_decorator_sdk2::DisconnectGuiBinding(IPlug* p)
{
    if (guiControl_) {
        // The feature has to drop the control while the control can still name it, so this comes
        // before OnFeatureGone.
        if (generic_feature* feature = guiControl_->GetFeature()) feature->RemoveControl(guiControl_);
        guiControl_->OnFeatureGone();
    }
    PlugDescriptionDecorator::DisconnectGuiBinding(p);
}

namespace {
// The caller becomes the owner of the returned object.
template <class T, class M>
variable_addin<T, M>* NewVariable(has_features* owner, const T& value)
{
    auto* variable = new variable_addin<T, M>(owner);
    variable->StoreValue(value);
    return variable;
}
}  // namespace

void Plug_decorator_sdk2::CreateBinding(IPlug* p)
{
    CUG* owner = p->GetOwner();
    // Without an owner no value object can be built, and the decorator stays unbound.
    if (!owner) return;
    // The module may bind objects of its own.
    owner->BindPlugVariable(p->GetPlugId(), this);
    // Also ends a repeated call: existing objects and the ownership flag are left as they are.
    if (guiVariable_ || guiControl_) return;
    const CString defaultText = p->GetDefault();
    if (p->GetDirection() == DR_OUT) {
        switch (p->GetDatatype()) {
        case DT_ENUM: {
            auto* variable = new variable_addin<short, MetaData_enum>(owner);
            variable->GetMetaData().SetEnumList(inner_ ? inner_->GetEnumList(p) : CString());
            variable->StoreValue(static_cast<short>(StringToInt(defaultText)));
            guiVariable_ = variable;
            break;
        }
        case DT_STRING: {
            auto* variable = new variable_addin<CString, MetaData_filename>(owner);
            variable->GetMetaData().SetFileExtension(p->GetFileExtension().str());
            variable->StoreValue(defaultText);
            guiVariable_ = variable;
            break;
        }
        case DT_BOOL:
            // Zero gives false and any other number true, matching the 1 and 0 that GetValueText
            // writes.
            guiVariable_ = NewVariable<bool, MetaData_none>(owner, StringToInt(defaultText) != 0);
            break;
        case DT_FLOAT:
            guiVariable_ =
                NewVariable<float, MetaData_ranged<float>>(owner, static_cast<float>(StringToDouble(defaultText)));
            break;
        case DT_INT:
            guiVariable_ = NewVariable<int, MetaData_none>(owner, StringToInt(defaultText));
            break;
        default:
            break;
        }
    } else {
        switch (p->GetDatatype()) {
        case DT_ENUM:
            guiControl_ = new control_addin<short, MetaData_enum>(owner);
            break;
        case DT_STRING:
            guiControl_ = new control_addin<CString, MetaData_filename>(owner);
            break;
        case DT_BOOL:
            guiControl_ = new control_addin<bool, MetaData_none>(owner);
            break;
        case DT_FLOAT:
            guiControl_ = new control_addin<float, MetaData_ranged<float>>(owner);
            break;
        case DT_INT:
            guiControl_ = new control_addin<int, MetaData_none>(owner);
            break;
        default:
            break;
        }
    }
    // Reached only when nothing was bound beforehand, so an object present here was made above and
    // is deleted by the destructor. A data type without a case leaves the flag false.
    ownsBinding_ = guiVariable_ || guiControl_;
}

void Plug_decorator_sdk2::Attach(IPlug* p, bool loaded)
{
    // Comes before the base call, so that elements attached there can already find the variable
    // through the pin.
    CreateBinding(p);
    PlugDescriptionDecorator::Attach(p, loaded);
    CUG* owner = p->GetOwner();
    // Only an output has a variable for patch memory to work with; spare pins are left out even
    // when stored.
    if (owner && p->IsStored() && !p->IsSpare() && p->GetDirection() == DR_OUT) {
        if (CPatchManager* manager = owner->GetPatchManager()) TiePinToPatchMemory(manager, p);
    }
    ConnectGuiBinding(p);
    if (owner && p->IsAutoEnumList()) owner->UpdateAutoEnumLists();
}

void Plug_decorator_sdk2::ConnectGuiBinding(IPlug* p)
{
    if (p->GetDirection() == DR_OUT) {
        if (guiVariable_) {
            it_plug_destinations it(p);
            // One variable can feed several pins. Controls that are already connected are skipped,
            // so a repeated call does not connect them twice.
            for (it.First(); !it.IsDone(); it.Next()) {
                IPlug* destination = it.CurrentItem();
                generic_control* control = destination->IsDspGuiPin() ? destination->GetGuiControl() : nullptr;
                if (control && !control->IsConnected()) control->ConnectTo(guiVariable_);
            }
        }
    } else {
        if (guiControl_ && !guiControl_->IsConnected()) {
            // A control follows a single variable, so only the first destination is looked at.
            IPlug* destination = FirstPlugDestination(p);
            if (destination && destination->IsDspGuiPin()) {
                // If the other pin has no variable yet, the control stays free, and that pin's own
                // ConnectGuiBinding can connect it later.
                if (generic_feature* variable = destination->GetGuiVariable()) guiControl_->ConnectTo(variable);
            }
        }
        // Sent whether or not a connection was made, since the available enum list may differ
        // after either outcome.
        if (p->GetDatatype() == DT_ENUM) p->NotifyDownstream(p, PLUG_EVENT_ENUM_LIST_CHANGED);
    }
    PlugDescriptionDecorator::ConnectGuiBinding(p);
}

void Plug_decorator_sdk2::Serialize(CArchive& ar)
{
    PlugDescriptionDecorator::Serialize(ar);
    // At version 111379 nothing is read and parameterId_ keeps its value, -1 in a new object;
    // reading it would consume bytes belonging to the next item. Outside a project read the
    // current version applies, so the id is written.
    if (GetProjectFileVersion() < kParameterIdVersion) return;
    if (ar.IsStoring())
        ar << parameterId_;
    else
        ar >> parameterId_;
}
