/*
 * Keeps a number and its text in step in both directions. A change of the number or of the decimal
 * places rewrites the text through ShowValue, while an edit of the text is parsed into the number.
 * The transferring_ flag keeps the directions apart: with 2 places 0.126 is shown rounded, and
 * parsing that text back would cost the number its third digit.
 */
#include "controls/ui_text_to_float.h"

#include <new>

#include "document/NumberConversion.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(ui_text_to_float, CUG, 1)

ui_text_to_float::ui_text_to_float()
{
    places_.GetMetaData().SetEnumList(kDecimalPlacesList);
}

ui_text_to_float::ui_text_to_float(Module_Info* type) : CUG(type)
{
    places_.GetMetaData().SetEnumList(kDecimalPlacesList);
}

CUG* ui_text_to_float::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_text_to_float(type);
}

void ui_text_to_float::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_VALUE:
        decorator->SetGuiControl(&value_);
        break;
    case PN_TEXT:
        decorator->SetGuiVariable(&text_);
        break;
    case PN_DECIMAL_PLACES:
        decorator->SetGuiVariable(&places_);
        break;
    default:
        break;
    }
}

void ui_text_to_float::ShowValue()
{
    // The text's own change hook comes back here; the flag turns it away.
    TransferGuard guard(transferring_);
    text_.SetValue(FloatToStringAuto(value_.GetValue(), places_.GetValue()), nullptr);
}

void ui_text_to_float::OnFeatureUpdate(generic_control* control)
{
    if (control == &value_) ShowValue();
}

void ui_text_to_float::OnFeatureEdited(generic_feature* feature)
{
    if (feature == &text_ && !transferring_)
        value_.SetValue(static_cast<float>(StringToDouble(text_.GetValue())));
    else if (feature == &places_)
        ShowValue();
    // The base hears of every edit, including a text change that the flag turned away.
    CUG::OnFeatureEdited(feature);
}
