/*
 * Converts one stored float between its raw value, its 0 to 1 position and text, and builds the
 * widgets that edit it. The setters write the value variable and then call NotifyValueChanged.
 * GetNormalized reads through GetFloatValue, so the snapping of button kinds reaches the position
 * too. The widgets hold no separate setting: each is tied to this object as its parameter or by
 * field bindings.
 */
#include "controls/Ctl_Slider.h"

#include "platform/mfc/CArchive.h"

#include <algorithm>
#include <cmath>

#include "controls/PatchParameterFace.h"
#include "document/NumberConversion.h"
#include "engine/PinTypes.h"
#include "gui/CGroup.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyButton.h"
#include "gui/CMyEdit.h"
#include "gui/CMySliderCtrl.h"
#include "modules/utility/ug_slider.h"

IMPLEMENT_SERIAL(Ctl_Slider, CControl, 1)

namespace {

constexpr int kWidgetTabOrder = 1;
constexpr int kReadoutTabOrder = 2;
constexpr int kReadoutCharacters = 5;

}  // namespace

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

// Without a value variable the bounds fall back to 0 and 10, matching Maximum.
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

// The program number is ignored: the value goes to the one variable of the GUI pin. The
// notification is sent even when that variable is missing.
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
    // Reading does not alter the stored value. With bounds 0 and 10, a button kind reads 4.9 as 0
    // and 5 as 10.
    return std::fabs(value - low) < std::fabs(value - high) ? low : high;
}

float Ctl_Slider::GetNormalized()
{
    if (GetDatatype() != DT_DOUBLE) return CControl::GetNormalized();
    const float low = Minimum();
    const float normalized = (GetFloatValue(-1) - low) / (Maximum() - low);
    // Equal bounds with the value on them give 0 / 0, reported as 1. The test must come before the
    // clamp, which would let a NaN through.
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
    // Linear between the bounds: with -5 and 5, a position of 0.25 stores -2.5. NormalizedToText
    // uses the same formula and must change with it.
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
    // The base decides which indexes exist and fills the entry; only the flags are then cleared.
    if (!CControl::GetFeature(index, info)) return false;
    info.flags = 0;
    return true;
}

// A null result covers kNone and unknown values as well as the plain slider and plain button,
// which CreatePanelObject handles before asking for an image.
const char16_t* Ctl_Slider::FaceImage(int appearance)
{
    switch (appearance) {
    case kVertSlider:
        return u"vslider_med";
    case kHorizSlider:
        return u"hslider_med";
    case kKnob:
        return u"knob_med";
    case kButton:
    case kButtonToggle:
        return u"button";
    case kSmallKnob:
        return u"knob_sm";
    case kSmallButton:
    case kSmallButtonToggle:
        return u"button_sm";
    default:
        return nullptr;
    }
}

void Ctl_Slider::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*)
{
    if (!parent) return;
    auto* group = new CGroupStack;
    group->SetSpacing(0, 0);
    group->SetFlag(VOF_CENTER_X | VOF_OWNED | VOF_PARENT_TOOLTIP, true);
    // The group is added before the appearance is known, so it exists even when it ends up with
    // neither widget nor readout.
    parent->AddOwnedChild(group);

    // Read as 16 bits without sign: -1 and anything above the list is "none".
    const int appearance = static_cast<std::uint16_t>(GetAppearance());
    CVisualOb* widget = nullptr;
    if (appearance == kPlainSlider) {
        auto* slider = new CMySliderCtrl;
        slider->SetParameter(this);
        widget = slider;
    } else if (appearance == kPlainButton) {
        auto* button = new CMyButton(CString());
        button->SetParameter(this);
        widget = button;
    } else if (const char16_t* image = FaceImage(appearance)) {
        auto* strip = new CMyBmpCtrl3;
        strip->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(image));
        CString hint;
        GetHint(hint);
        strip->GetPin(CMyBmpCtrl3::PN_HINT)->SetValueText(hint);
        // Only the toggle kinds latch; they share their images with the momentary buttons, so this
        // flag is what sets them apart.
        strip->SetLatch(appearance == kButtonToggle || appearance == kSmallButtonToggle);
        widget = strip;
    }
    if (widget) {
        widget->SetTabOrder(kWidgetTabOrder);
        group->AddOwnedChild(widget);
        // The native slider and button received the parameter directly above. A film strip is
        // driven through its pins instead: position, menu items and menu selection are each bound
        // to a parameter field.
        if (auto* strip = dynamic_cast<CMyBmpCtrl3*>(widget)) {
            BindFaceToPatchParameter(*this, *strip, *strip,
                                     {{CMyBmpCtrl3::PN_ANIMATION_POSITION, FT_NORMALIZED},
                                      {CMyBmpCtrl3::PN_MENU_ITEMS, FT_MENU_ITEMS},
                                      {CMyBmpCtrl3::PN_MENU_SELECTION, FT_MENU_SELECTION}});
        }
    }

    // Any setting other than 1 leaves the readout out; a missing pin counts as 1. The readout is
    // independent of the widget, so kNone can still show an editable number.
    if (PinSettingAsInt(u"Show Readout", 1) != 1) return;
    auto* readout = new CMyEdit(DT_DOUBLE);
    readout->SetWidthInCharacters(kReadoutCharacters);
    readout->SetParameter(this);
    readout->SetTabOrder(kReadoutTabOrder);
    group->AddOwnedChild(readout);
}
