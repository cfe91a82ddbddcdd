/*
 * Builds three display-only controls on a base that reads one GUI pin and multiplies the value by
 * a fixed scale. The film strip faces are bound to the patch parameter's normalised field, while
 * the volt meter's label is given the control itself as its parameter.
 */
#include "controls/IndicatorControls.h"

#include "platform/mfc/CArchive.h"

#include "controls/PatchParameterFace.h"
#include "engine/PinTypes.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyTextLabel.h"
#include "modules/utility/ug_led.h"
#include "modules/utility/ug_volt_meter.h"

IMPLEMENT_SERIAL(Ctl_LED, CControl, 1)
IMPLEMENT_SERIAL(Ctl_PeakMeter, CControl, 1)
IMPLEMENT_SERIAL(Ctl_VoltMeter, CControl, 1)

IndicatorControl::IndicatorControl(Module_Info* type, int reading_pin, float scale)
    : ValueEchoingControl(type), reading_pin_(reading_pin), scale_(scale)
{
    patch_count_ = 1;
}

float IndicatorControl::GetFloatValue(int)
{
    // The patch number is not used, as there is one reading for all programs. A peak reading of 75
    // becomes 0.75 with the scale 0.01, and a missing variable reads as 0.
    const GuiFloatVariable* variable = PinVariable<GuiFloatVariable>(reading_pin_);
    return variable ? variable->GetValue() * scale_ : 0.0f;
}

void IndicatorControl::CreateStripFace(CVisualOb* parent, const char16_t* image)
{
    if (!parent) return;
    auto* strip = new CMyBmpCtrl3;
    strip->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(image));
    strip->SetFlag(VOF_READ_ONLY, true);
    // The strip joins the tree before it is bound, because the binding goes through the automator
    // above the face.
    parent->AddOwnedChild(strip);
    // Only the position: an indicator offers no parameter menu.
    BindFaceToPatchParameter(*this, *strip, *strip, {{CMyBmpCtrl3::PN_ANIMATION_POSITION, FT_NORMALIZED}});
}

Ctl_LED::Ctl_LED() : Ctl_LED(nullptr) {}
Ctl_LED::Ctl_LED(Module_Info* type) : IndicatorControl(type, ug_led::PN_PATCH_VALUE_GUI, 1.0f) {}

Ctl_PeakMeter::Ctl_PeakMeter() : Ctl_PeakMeter(nullptr) {}
Ctl_PeakMeter::Ctl_PeakMeter(Module_Info* type) : IndicatorControl(type, ug_peak_meter::PN_PATCH_VALUE_GUI, kScale) {}

Ctl_VoltMeter::Ctl_VoltMeter() : Ctl_VoltMeter(nullptr) {}
Ctl_VoltMeter::Ctl_VoltMeter(Module_Info* type) : IndicatorControl(type, ug_volt_meter::PN_PATCH_VALUE_GUI, 1.0f) {}

void Ctl_VoltMeter::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*)
{
    if (!parent) return;
    auto* label = new CMyTextLabel(CString(), CRect(), false);
    label->SetFlag(VOF_FILL_X, true);
    label->SetBkColor(vn::gdi::RGB(0, 0, 0));
    parent->AddOwnedChild(label);
    label->SetParameter(this);
}
