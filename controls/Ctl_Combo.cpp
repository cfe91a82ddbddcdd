/*
 * Keeps the chosen list entry as a number in a pin variable and finds the item list at the far end
 * of a wire. Text input and changed settings both lead to SetEnumValue, which stores the number
 * and then notifies. A list change leads to PublishItemList, which copies the list to the patch
 * parameter.
 */
#include "controls/Ctl_Combo.h"

#include "platform/mfc/CArchive.h"

#include <cstdlib>
#include <cstring>

#include "document/CContainer.h"
#include "document/DocumentCodes.h"
#include "document/NumberConversion.h"
#include "modules/utility/ug_combobox.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"

IMPLEMENT_SERIAL(Ctl_Combo, CControl, 1)

Ctl_Combo::Ctl_Combo()
{
    datatype_ = DT_ENUM;
}

Ctl_Combo::Ctl_Combo(Module_Info* type) : ValueEchoingControl(type)
{
    datatype_ = DT_ENUM;
}

GuiEnumVariable* Ctl_Combo::Value() const
{
    return PinVariable<GuiEnumVariable>(ug_combobox::PN_PATCH_VALUE_GUI);
}

void Ctl_Combo::SetValueText(int patch, const CString& text)
{
    SetEnumValue(patch, StringToInt(text));
}

void Ctl_Combo::SetEnumValue(int, int value)
{
    // Wraps to a signed 16-bit number: 65537 becomes 1 and 40000 becomes -25536. Without a pin
    // variable the notification below still goes out.
    if (GuiEnumVariable* variable = Value())
        variable->SetValueNoHook(static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu)));
    NotifyValueChanged(true);
}

int Ctl_Combo::GetEnumValue(int)
{
    const GuiEnumVariable* variable = Value();
    return variable ? static_cast<int>(variable->GetValue()) : 0;
}

CString Ctl_Combo::GetEnumList()
{
    IPlug* choice = FindPlugById(ug_combobox::PN_CHOICE);
    if (choice && choice->GetWireCount() > 0) {
        if (IPlug* other = choice->GetFirstConnected()) {
            const CString list = other->GetEffectiveEnumList();
            if (!list.IsEmpty()) return list;
        }
    }
    return CString(kNoList);
}

void Ctl_Combo::OnPlugNotify(IPlug* pin, IPlug* origin, int event)
{
    switch (event) {
    case PLUG_EVENT_ENUM_LIST_CHANGED:
        CControl::OnPlugNotify(pin, origin, event);
        // Comes before the parent is told, so the parameter has been given the new list by the
        // time a face is rebuilt.
        PublishItemList();
        if (GetAppearance() != kComboBox && parent_) parent_->NotifySafe(NOTIFY_CHILD_CHANGED, static_cast<CUG*>(this));
        return;
    case PLUG_EVENT_SETTING_CHANGED:
        if (origin) SetValueText(-1, origin->GetDefault());
        return;
    default:
        CControl::OnPlugNotify(pin, origin, event);
        return;
    }
}

void Ctl_Combo::PublishItemList()
{
    CPatchManager* manager = GetPatchManager();
    PatchParameter_base* parameter = manager ? manager->FindParameter(this, 0) : nullptr;
    if (!parameter) return;
    const CString list = GetEnumList();
    const auto bytes = static_cast<int32_t>(list.GetLength() * sizeof(char16_t));
    int32_t size = 0;
    void* held = parameter->GetFieldRaw(FT_ENUM_LIST, 0, -1, size);
    // Sizes are compared first, so memcmp reads no further than either buffer; two empty lists
    // match without touching a null pointer.
    const bool same = size == bytes && (bytes == 0 || (held && std::memcmp(held, list.GetString(), bytes) == 0));
    // The buffer from GetFieldRaw belongs to this method and is released on both outcomes.
    std::free(held);
    if (!same) parameter->SetField(FT_ENUM_LIST, list.GetString(), bytes, 0, -1);
}
