/*
 * Converts a panel value in volts to an output level and glides to it. Each new value sets a
 * target on output_ and reinstates Ramp, which gives way to TrySleep when Process leaves may_sleep
 * true.
 */
#include "modules/utility/ug_slider.h"

#include "engine/UPlug.h"

ug_slider::ug_slider()
{
    output_.Init(ramped_output::LINEAR, kButtonGlide);
    flags |= UGF_NEVER_SUSPEND;
}

void ug_slider::Open()
{
    ug_base::Open();
    output_.Bind(GetPlug(PN_SIGNAL_OUT));
    // The held 0 is written and announced until the first value arrives.
    SetProcessFunction(&ug_slider::Ramp);
}

void ug_slider::Resume() noexcept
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
        // At 44100 Hz this is 1378 samples, about 31 ms.
        return static_cast<int>(sample_rate) / 32;
    }
}

void ug_slider::OnPlugStateChange(uint32_t time, Connector* from, int /*state*/) noexcept
{
    if (!from || from->to != PlugAt(PN_PATCH_VALUE)) return;
    target_ = patch_value_ * 0.1f;
    // The value present when the graph starts is taken at once.
    const int n = time == 0 ? 0 : GlideLength(appearance_, GetSampleRate());
    // The glide runs in output units: a patch value of 7 V becomes a target of 0.7.
    output_.SetTarget(sample_clock, target_, n);
    SetProcessFunction(&ug_slider::Ramp);
}

void ug_slider::Ramp(int offset, int count) noexcept
{
    bool may_sleep = true;
    output_.Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}
