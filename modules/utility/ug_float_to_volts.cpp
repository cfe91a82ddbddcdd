#include "modules/utility/ug_float_to_volts.h"

#include <algorithm>
#include <cmath>

#include "engine/UPlug.h"

namespace {

constexpr float kUnitsPerVolt = 0.1f;
// The smooth glide: (integer rate) / 32 samples, about 30 ms.
constexpr int kSmoothDivisor = 32;
// A million volts: beyond it a value is a mistake, not a level, and would
// overflow what the signal meets downstream.
constexpr float kLimitVolts = 1e6f;

// NaN gives 0 V, and a value beyond the limit the limit.
float ToLevel(float volts) noexcept
{
    if (std::isnan(volts)) return 0.0f;
    return std::clamp(volts, -kLimitVolts, kLimitVolts) * kUnitsPerVolt;
}

}  // namespace

ug_float_to_volts::ug_float_to_volts()
{
    output_.Init(ramped_output::LINEAR, kFastGlide);
}

void ug_float_to_volts::BindPlugVariable(int pin_id, UPlug* plug)
{
    if (plug) BindTablePlug(Pins(), *this, pin_id, *plug);
}

void ug_float_to_volts::Open()
{
    ug_base::Open();
    output_.Bind(GetPlug(PN_VOLTS_OUT));
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_float_to_volts::Resume() noexcept
{
    ug_base::Resume();
    output_.ResetStaticCount();
}

int ug_float_to_volts::GlideLength(int smoothing, float sample_rate) noexcept
{
    switch (smoothing) {
    case kFast:
        return kFastGlide;
    case kSmooth:
        return static_cast<int>(sample_rate) / kSmoothDivisor;
    default:
        return 0;
    }
}

void ug_float_to_volts::OnPlugStateChange(uint32_t time, Connector* from, int /*state*/) noexcept
{
    if (!from || from->to != PlugAt(PN_FLOAT_IN)) return;
    // The value present when the graph starts is taken at once.
    const int n = time == 0 ? 0 : GlideLength(smoothing_, GetSampleRate());
    output_.SetTarget(time, ToLevel(float_in_), n);
    SetProcessFunction(&ug_float_to_volts::Ramp);
}

void ug_float_to_volts::Ramp(int offset, int count) noexcept
{
    bool may_sleep = true;
    output_.Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}
