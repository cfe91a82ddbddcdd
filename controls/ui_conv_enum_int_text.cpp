/*
 * Splits an enumeration into its number and the text of its list. Value updates and list updates
 * arrive through separate handlers, and each refreshes its own output. An edited number travels
 * back to the enumeration; an edit of the list text is left to the base.
 */
#include "controls/ui_conv_enum_int_text.h"

#include <new>

#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(ui_conv_enum_int_text, CUG, 1)

CUG* ui_conv_enum_int_text::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_conv_enum_int_text(type);
}

void ui_conv_enum_int_text::Attach(bool loaded)
{
    CUG::Attach(loaded);
    if (!loaded) return;
    // Both handlers are called by hand, as if value and list had just changed, because each fills
    // just one of the two outputs.
    OnFeatureUpdate(&value_);
    OnFeatureUpdate2(&value_);
}

void ui_conv_enum_int_text::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_VALUE_LIST:
        decorator->SetGuiControl(&value_);
        break;
    case PN_CHOICE:
        decorator->SetGuiVariable(&choice_);
        break;
    case PN_ITEM_LIST:
        decorator->SetGuiVariable(&item_list_);
        break;
    default:
        break;
    }
}

void ui_conv_enum_int_text::OnFeatureUpdate(generic_control* control)
{
    if (control == &value_) choice_.SetValueNoHook(value_.GetValue());
}

void ui_conv_enum_int_text::OnFeatureUpdate2(generic_control* control)
{
    if (control == &value_) item_list_.SetValueNoHook(value_.GetVariable()->GetMetaData().GetEnumList());
}

void ui_conv_enum_int_text::OnFeatureEdited(generic_feature* feature)
{
    if (feature == &choice_)
        value_.SetValue(EnumValue16(choice_.GetValue()));
    else
        CUG::OnFeatureEdited(feature);
}
