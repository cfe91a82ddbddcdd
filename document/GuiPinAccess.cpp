/*
 * Reads and writes the value of a pin as text or as a raw 32-bit value, whichever way the pin
 * keeps it. A pin without UI communication keeps its value as default text, which is parsed and
 * formatted here. A GUI pin keeps it in a typed variable: an input reaches that variable through
 * its connected control, an output has its own. Binding() makes this choice for Store() and
 * Load(), and the public functions select the variable type by the pin's data type. A null pin, an
 * unconnected GUI input or a variable of another type makes a write do nothing.
 */
#include "document/GuiPinAccess.h"

#include <cstring>

#include "document/DocumentCodes.h"
#include "document/GuiBindingTypes.h"
#include "document/NumberConversion.h"
#include "parameters/ValueEquality.h"
#include "registry/IPlug.h"

namespace gui_pin_access {

namespace {

bool IsGuiPin(IPlug* plug)
{
    return plug->IsUiCommunication();
}

// The typed variable a GUI pin's value lives in, and the control to tell
// (an input's own control; null for an output, whose variable runs its own
// change hook). Null when the pin has none of that type.
template <class V>
V* Binding(IPlug* plug, generic_control*& source)
{
    source = nullptr;
    if (plug->GetDirection() == DR_IN) {
        generic_control* control = plug->GetGuiControl();
        if (!control || !control->IsConnected()) return nullptr;
        source = control;
        return dynamic_cast<V*>(control->GetFeature());
    }
    return dynamic_cast<V*>(plug->GetGuiVariable());
}

// The comparison has to come before SetValue(), which overwrites the old value. The value is
// stored even when equal, but an input's control hears of it only on a real change.
template <class V, class T>
void Store(IPlug* plug, const T& value)
{
    generic_control* control = nullptr;
    V* variable = Binding<V>(plug, control);
    if (!variable) return;
    const bool changed = !ValuesEqual(variable->GetValue(), value);
    variable->SetValue(value, control);
    if (changed && control) control->OnValueChanged();
}

// On false, value is left untouched, so GetValue() can skip its write.
template <class V, class T>
bool Load(IPlug* plug, T& value)
{
    generic_control* control = nullptr;
    V* variable = Binding<V>(plug, control);
    if (!variable) return false;
    value = variable->GetValue();
    return true;
}

void StoreText(IPlug* plug, const CString& text)
{
    switch (plug->GetDatatype()) {
    case DT_ENUM:
        Store<GuiEnumVariable>(plug, static_cast<short>(StringToInt(text)));
        break;
    case DT_STRING:
        Store<GuiTextVariable>(plug, text);
        break;
    case DT_BOOL:
        Store<GuiBoolVariable>(plug, StringToInt(text) != 0);
        break;
    case DT_FLOAT:
        Store<GuiFloatVariable>(plug, static_cast<float>(StringToDouble(text)));
        break;
    case DT_INT:
        Store<GuiIntVariable>(plug, StringToInt(text));
        break;
    default:
        break;
    }
}

// The argument's type picks the overload and so the bit pattern stored, which is why callers cast
// explicitly. Copying bytes puts no alignment demand on out.
void Write(void* out, int32_t v)
{
    std::memcpy(out, &v, sizeof v);
}
void Write(void* out, float v)
{
    std::memcpy(out, &v, sizeof v);
}

// The input half of Binding(), for reads that have no control to notify. GetText() has already
// checked the direction.
template <class V>
V* Observed(IPlug* plug)
{
    generic_control* control = plug->GetGuiControl();
    return control && control->IsConnected() ? dynamic_cast<V*>(control->GetFeature()) : nullptr;
}

}  // namespace

CString GetText(IPlug* plug)
{
    if (!plug) return CString();
    if (!IsGuiPin(plug) || plug->GetDirection() != DR_IN) return plug->GetValueText();
    switch (plug->GetDatatype()) {
    case DT_ENUM:
        // An enum input answers with its list of choices, not with its current value; the other
        // types answer with the value.
        if (auto* v = Observed<GuiEnumVariable>(plug)) return v->GetMetaData().GetEnumList();
        break;
    case DT_STRING:
        if (auto* v = Observed<GuiTextVariable>(plug)) return v->GetValue();
        break;
    case DT_BOOL:
        if (auto* v = Observed<GuiBoolVariable>(plug)) return IntToString(v->GetValue() ? 1 : 0);
        break;
    case DT_FLOAT:
        if (auto* v = Observed<GuiFloatVariable>(plug)) return FloatToString(v->GetValue());
        break;
    case DT_INT:
        if (auto* v = Observed<GuiIntVariable>(plug)) return IntToString(v->GetValue());
        break;
    default:
        break;
    }
    return CString();
}

void SetText(IPlug* plug, const CString& text)
{
    if (!plug) return;
    if (IsGuiPin(plug))
        StoreText(plug, text);
    else
        plug->SetDefault(text);
}

// Writes four bytes to out, as int32 for enum, bool and int pins and as float for float pins. For
// other types, or when a GUI pin has no matching variable, out stays as it was, so the caller
// should set it beforehand.
void GetValue(IPlug* plug, void* out)
{
    if (!plug || !out) return;
    const int datatype = plug->GetDatatype();
    if (!IsGuiPin(plug)) {
        const CString text = plug->GetDefault();
        if (datatype == DT_ENUM || datatype == DT_BOOL || datatype == DT_INT)
            Write(out, static_cast<int32_t>(StringToInt(text)));
        else if (datatype == DT_FLOAT)
            Write(out, static_cast<float>(StringToDouble(text)));
        return;
    }
    switch (datatype) {
    case DT_ENUM: {
        short v = 0;
        if (Load<GuiEnumVariable>(plug, v)) Write(out, static_cast<int32_t>(v));
        break;
    }
    case DT_BOOL: {
        bool v = false;
        if (Load<GuiBoolVariable>(plug, v)) Write(out, static_cast<int32_t>(v ? 1 : 0));
        break;
    }
    case DT_FLOAT: {
        float v = 0.0f;
        if (Load<GuiFloatVariable>(plug, v)) Write(out, v);
        break;
    }
    case DT_INT: {
        int v = 0;
        if (Load<GuiIntVariable>(plug, v)) Write(out, static_cast<int32_t>(v));
        break;
    }
    default:
        break;
    }
}

// Float pins take opt and ignore value; enum, bool and int pins do the reverse. Other types ignore
// the call.
void SetValue(IPlug* plug, int32_t value, float opt)
{
    if (!plug) return;
    const int datatype = plug->GetDatatype();
    if (!IsGuiPin(plug)) {
        if (datatype == DT_FLOAT)
            plug->SetDefault(FloatToStringAuto(opt));
        else if (datatype == DT_ENUM || datatype == DT_BOOL || datatype == DT_INT)
            plug->SetDefault(IntToString(value));
        return;
    }
    switch (datatype) {
    case DT_ENUM:
        // The enum variable holds a short, so only the low 16 bits count: 65537 is stored as 1.
        Store<GuiEnumVariable>(plug, static_cast<short>(value & 0xFFFF));
        break;
    case DT_BOOL:
        Store<GuiBoolVariable>(plug, value != 0);
        break;
    case DT_FLOAT:
        Store<GuiFloatVariable>(plug, opt);
        break;
    case DT_INT:
        Store<GuiIntVariable>(plug, static_cast<int>(value));
        break;
    default:
        break;
    }
}

// Changes the metadata beside the value, not the value itself: the choice list of an enum pin, or
// the file extension of a text output. A text input is left alone.
void SetExtra(IPlug* plug, const CString& text)
{
    if (!plug || !IsGuiPin(plug)) return;
    const int datatype = plug->GetDatatype();
    if (plug->GetDirection() == DR_IN) {
        generic_control* control = plug->GetGuiControl();
        // The list belongs to the variable the control is attached to, so whatever else uses that
        // variable sees the new choices too.
        auto* variable =
            control && datatype == DT_ENUM ? dynamic_cast<GuiEnumVariable*>(control->GetFeature()) : nullptr;
        if (variable) variable->GetMetaData().SetEnumList(text);
        return;
    }
    if (datatype == DT_ENUM) {
        if (auto* variable = dynamic_cast<GuiEnumVariable*>(plug->GetGuiVariable()))
            variable->GetMetaData().SetEnumList(text);
    } else if (datatype == DT_STRING) {
        if (auto* variable = dynamic_cast<GuiTextVariable*>(plug->GetGuiVariable()))
            variable->GetMetaData().SetFileExtension(text.str());
    }
}

}  // namespace gui_pin_access
