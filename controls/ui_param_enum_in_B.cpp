/*
 * Links a stored enumeration value with a list control in both directions. An edit of value_ goes
 * out through PushValue, a choice on list_out_ comes back through OnFeatureUpdate, and
 * transferring_ keeps either write from echoing into the other. The entry list itself comes from
 * outside, at loading or with a pin event, and is put into the metadata of value_.
 */
#include "controls/ui_param_enum_in_B.h"

#include <new>

#include "document/DocumentCodes.h"
#include "document/NumberConversion.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(ui_param_enum_in_B, CUG, 1)

CUG* ui_param_enum_in_B::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_param_enum_in_B(type);
}

void ui_param_enum_in_B::Attach(bool loaded)
{
    CUG::Attach(loaded);
    if (!loaded) return;
    if (IPlug* list_out = FindPlugByName(CString(u"List Out")))
        value_.GetMetaData().SetEnumList(list_out->GetEffectiveEnumList());
    // Pushed after the list is set, so value_ already has its entries when its stored value goes
    // out.
    PushValue();
}

void ui_param_enum_in_B::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_NAME:
        decorator->SetGuiVariable(&name_text_);
        break;
    case PN_VALUE:
        decorator->SetGuiVariable(&value_);
        break;
    case PN_LIST_OUT:
        decorator->SetGuiControl(&list_out_);
        break;
    default:
        break;
    }
}

void ui_param_enum_in_B::OnPlugNotify(IPlug* pin, IPlug* origin, int event)
{
    if (event == PLUG_EVENT_ENUM_LIST_CHANGED && origin) {
        // The list goes in before the value, so the new value is set against the entries it
        // belongs to. The value is the origin pin's default text read as decimal: "3" gives 3.
        value_.GetMetaData().SetEnumList(origin->GetEffectiveEnumList());
        value_.SetValue(EnumValue16(StringToInt(origin->GetDefault(), 10)), nullptr);
    }
    CUG::OnPlugNotify(pin, origin, event);
}

void ui_param_enum_in_B::PushValue()
{
    // Without the guard, the write to list_out_ could come back through OnFeatureUpdate and set
    // value_ again.
    TransferGuard guard(transferring_);
    list_out_.SetValue(value_.GetValue());
}

void ui_param_enum_in_B::OnFeatureUpdate(generic_control* control)
{
    if (control != &list_out_ || transferring_) return;
    TransferGuard guard(transferring_);
    value_.SetValueNoHook(EnumValue16(list_out_.GetValue()));
}

void ui_param_enum_in_B::OnFeatureEdited(generic_feature* feature)
{
    CUG::OnFeatureEdited(feature);
    // False while a choice from list_out_ is being stored, so that choice is not pushed back to
    // where it came from.
    if (feature == &value_ && !transferring_) PushValue();
}
