#include "modules/utility/ug_slider.h"

#include "engine/UPlug.h"

ug_slider::ug_slider()
{
    output_.Init(ramped_output::LINEAR, kButtonGlide);
    flags |= UGF_NEVER_SUSPEND;
}

void ug_slider::ListPins(PinList& pins)
{
    ug_control::ListPins(pins);
    pins.push_back({u"Signal Out", DR_OUT, DT_FSAMPLE, u"", u"", IO_AUTO_CONFIGURE_PARAMETER, u"", nullptr});
    pins.push_back({u"Lo Value", DR_IN, DT_FLOAT, u"0", u"", IO_PRIVATE, u"", &low_value_});
    pins.push_back({u"Hi Value", DR_IN, DT_FLOAT, u"10", u"", IO_PRIVATE, u"", &high_value_});
    pins.push_back({u"Appearance", DR_IN, DT_ENUM, u"1",
                    u"None=-1,Plain Slider, Vert Slider, Horiz Slider, Knob, Button, Button (toggle),Plain Button, "
                    u"Small Knob, Small Button, Small Button (Toggle)",
                    IO_MINIMISED, u"Sets the appearance of the control", &appearance_});
    pins.push_back({u"Show Readout", DR_IN, DT_BOOL, u"1", u"", IO_MINIMISED, u"Adds text readout of value", nullptr});
    pins.push_back({u"Show Title On Panel", DR_IN, DT_BOOL, u"1", u"", IO_MINIMISED,
                    u"Leaves control's title blank on Control Panel", nullptr});
    pins.push_back({u"patchValue", DR_IN, DT_FLOAT, u"0", u"", IO_PATCH_STORE | IO_PRIVATE, u"", &patch_value_});
    pins.push_back({u"patchValue", DR_OUT, DT_FLOAT, u"", u"", IO_PATCH_STORE | IO_PRIVATE | IO_UI_COMMUNICATION, u"",
                    nullptr});
    pins.push_back({u"Hint", DR_OUT, DT_TEXT, u"", u"", IO_MINIMISED | IO_UI_COMMUNICATION, u"", nullptr});
}

void ug_slider::Open()
{
    ug_base::Open();
    output_.Bind(GetPlug(PN_SIGNAL_OUT));
    // The held 0 is written and announced until the first value arrives.
    SetProcessFunction(&ug_slider::Ramp);
}

void ug_slider::Resume()
{
    ug_base::Resume();
    output_.ResetStaticCount();
}

int ug_slider::GlideLength(int appearance, float sample_rate) noexcept
{
    switch (appearance) {
    case AP_BUTTON:
    case AP_BUTTON_TOGGLE:
    case AP_PLAIN_BUTTON:
    case AP_SMALL_BUTTON:
        return kButtonGlide;
    default:
        return static_cast<int>(sample_rate) / 32;
    }
}

void ug_slider::OnPlugStateChange(uint32_t time, Connector* from, int /*state*/)
{
    if (!from || from->to != PlugAt(PN_PATCH_VALUE)) return;
    target_ = patch_value_ * 0.1f;
    // The value present when the graph starts is taken at once.
    const int n = time == 0 ? 0 : GlideLength(appearance_, GetSampleRate());
    output_.SetTarget(sample_clock, target_, n);
    SetProcessFunction(&ug_slider::Ramp);
}

void ug_slider::Ramp(int offset, int count)
{
    bool may_sleep = true;
    output_.Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}
