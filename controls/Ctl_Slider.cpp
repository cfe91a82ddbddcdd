#include "controls/Ctl_Slider.h"

#include "platform/mfc/CArchive.h"

#include <algorithm>
#include <cmath>

#include "document/NumberConversion.h"
#include "modules/utility/ug_slider.h"

IMPLEMENT_SERIAL(Ctl_Slider, CControl, 1)

Ctl_Slider::Ctl_Slider() = default;

Ctl_Slider::Ctl_Slider(Module_Info* type) : ValueEchoingControl(type) {}

bool Ctl_Slider::IsButtonKind(int appearance)
{
    switch (appearance) {
    case kButton:
    case kButtonToggle:
    case kPlainButton:
    case kSmallButton:
    case kSmallButtonToggle:
        return true;
    default:
        return false;
    }
}

GuiFloatVariable* Ctl_Slider::Value() const
{
    return PinVariable<GuiFloatVariable>(ug_slider::PN_PATCH_VALUE_GUI);
}

float Ctl_Slider::Minimum() const
{
    const GuiFloatVariable* value = Value();
    return value ? value->GetMetaData().GetMinimum() : 0.0f;
}

float Ctl_Slider::Maximum() const
{
    const GuiFloatVariable* value = Value();
    return value ? value->GetMetaData().GetMaximum() : 10.0f;
}

void Ctl_Slider::SetValueText(int patch, const CString& text)
{
    SetFloatValue(patch, StringToDouble(text));
}

void Ctl_Slider::SetFloatValue(int, double value)
{
    if (GuiFloatVariable* variable = Value()) variable->SetValueNoHook(static_cast<float>(value));
    NotifyValueChanged(true);
}

float Ctl_Slider::GetFloatValue(int)
{
    const GuiFloatVariable* variable = Value();
    if (variable == nullptr) return 0.0f;
    const float value = variable->GetValue();
    if (!IsButtonKind(GetAppearance())) return value;
    const float low = Minimum();
    const float high = Maximum();
    return std::fabs(value - low) < std::fabs(value - high) ? low : high;
}

float Ctl_Slider::GetNormalized()
{
    if (GetDatatype() != DT_DOUBLE) return CControl::GetNormalized();
    const float low = Minimum();
    const float normalized = (GetFloatValue(-1) - low) / (Maximum() - low);
    if (std::isnan(normalized)) return 1.0f;
    return std::clamp(normalized, 0.0f, 1.0f);
}

void Ctl_Slider::SetNormalized(float normalized)
{
    if (GetDatatype() != DT_DOUBLE) {
        CControl::SetNormalized(normalized);
        return;
    }
    const float low = Minimum();
    if (GuiFloatVariable* variable = Value()) variable->SetValueNoHook(low + (Maximum() - low) * normalized);
    NotifyValueChanged(true);
}

CString Ctl_Slider::NormalizedToText(float normalized)
{
    if (GetDatatype() != DT_DOUBLE) return CControl::NormalizedToText(normalized);
    const float low = Minimum();
    CString text;
    text.Format(u"%.3f", low + (Maximum() - low) * normalized);
    return text;
}

bool Ctl_Slider::GetFeature(int32_t index, FeatureInfo& info)
{
    if (!CControl::GetFeature(index, info)) return false;
    info.flags = 0;
    return true;
}
