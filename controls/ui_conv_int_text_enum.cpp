/*
 * Builds an enumeration from a number and a list text. Each input refreshes one side of the
 * output, the number its value and the text the list in its metadata. An edited value goes back to
 * the number alone; the list text is not written from here.
 */
#include "controls/ui_conv_int_text_enum.h"

#include <new>

#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(ui_conv_int_text_enum, CUG, 1)

CUG* ui_conv_int_text_enum::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_conv_int_text_enum(type);
}

void ui_conv_int_text_enum::Attach(bool loaded)
{
    CUG::Attach(loaded);
    if (!loaded) return;
    // Both inputs are replayed after loading, since each call handles just one of them; without
    // this the output would not be set here from the loaded number and list.
    OnFeatureUpdate(&choice_);
    OnFeatureUpdate(&item_list_);
}

void ui_conv_int_text_enum::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_CHOICE:
        decorator->SetGuiControl(&choice_);
        break;
    case PN_ITEM_LIST:
        decorator->SetGuiControl(&item_list_);
        break;
    case PN_VALUE_LIST:
        decorator->SetGuiVariable(&value_);
        break;
    default:
        break;
    }
}

void ui_conv_int_text_enum::OnFeatureUpdate(generic_control* control)
{
    if (control == &choice_)
        value_.SetValueNoHook(EnumValue16(choice_.GetValue()));
    else if (control == &item_list_)
        value_.GetMetaData().SetEnumList(item_list_.GetValue());  // tells the list's observers
}

void ui_conv_int_text_enum::OnFeatureEdited(generic_feature* feature)
{
    if (feature == &value_)
        choice_.SetValue(value_.GetValue());
    else
        CUG::OnFeatureEdited(feature);
}
