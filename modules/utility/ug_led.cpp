/*
 * Two indicators share this code: kind_ chooses Scan with LedTick, or Peak with PeakTick. The
 * process function gathers its finding in window_, and the tick publishes from it and starts the
 * next window. tick_pending_ keeps a single chain of ticks alive, which ends once the input rests
 * and which OnPlugStateChange starts again.
 */
#include "modules/utility/ug_led.h"

#include <algorithm>
#include <cmath>

#include "engine/UPlug.h"

namespace {

constexpr float kLit = 100.0f;
constexpr float kVoltsPerUnit = 10.0f;
// The peak meter's decibel scale: 5 V is 1.0, each 20 dB is 0.5 lower, and
// nothing shows below -1.0.
constexpr float kSmallestPeak = 1e-12f;
constexpr float kDecibelFloor = -100.0f;
constexpr float kDecibelOffset = 100.0f;
constexpr float kDecibelScale = 5.0f;
constexpr float kScaleUnit = 0.01f;
// The largest fall of the shown value per tick.
constexpr float kMaxFall = -0.5f;

}  // namespace

ug_led::ug_led()
{
    flags |= UGF_TAKES_VOICES | UGF_BARRIER;
}

void ug_led::Open()
{
    ug_base::Open();
    if (kind_ == Kind::kPeakMeter) threshold_ = nullptr;
    InstallRun();
    // At least a sample, so that a tick never reschedules itself at its own time.
    period_ = std::max(1, static_cast<int>(GetSampleRate()) / kTicksPerSecond);
    // Differs from both LED values, 0 and 100, so the first decision is published whichever it is.
    shown_ = -1.0f;
    ScheduleTick(sample_clock);
}

void ug_led::InstallRun() noexcept
{
    if (kind_ == Kind::kLed)
        SetProcessFunction(&ug_led::Scan);
    else
        SetProcessFunction(&ug_led::Peak);
}

void ug_led::ScheduleTick(uint32_t time) noexcept
{
    tick_pending_ = true;
    ScheduleCall(time, &ug_led::TickThunk);
}

void ug_led::TickThunk(ug_base* module) noexcept
{
    auto* led = static_cast<ug_led*>(module);
    if (led->kind_ == Kind::kLed)
        led->LedTick();
    else
        led->PeakTick();
}

bool ug_led::InputStreams() const noexcept
{
    const UPlug* input = PlugAt(PN_SIGNAL_IN);
    return input && input->stream_state == ST_RUN;
}

void ug_led::Publish(float shown) noexcept
{
    shown_ = shown;
    patch_value_ = shown * kVoltsPerUnit;
    SendPlugValue(sample_clock, PlugAt(PN_PATCH_VALUE));
}

void ug_led::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    Wake();
    if (!from || from->to != PlugAt(PN_SIGNAL_IN) || (state != ST_STATIC && state != ST_RUN)) return;
    InstallRun();
    // A tick still pending carries on; scheduling another would run two chains side by side.
    if (!tick_pending_) {
        window_ = 0.0f;
        ScheduleTick(sample_clock + static_cast<uint32_t>(period_));
    }
    static_seen_ = false;
}

void ug_led::Scan(int offset, int count) noexcept
{
    if (!in_ || !threshold_) return;
    const float* in = in_ + offset;
    const float* threshold = threshold_ + offset;
    for (int i = 0; i < count; ++i) {
        // Negated so that a NaN on either side counts as no crossing.
        if (!(in[i] > threshold[i])) continue;
        window_ = kLit;
        // Nothing more to find in this window.
        SetProcessFunction(&ug_base::ProcessNothing);
        if (shown_ != kLit) Publish(kLit);
        return;
    }
}

void ug_led::LedTick() noexcept
{
    if (shown_ != window_) Publish(window_);
    // static_seen_ was set at the end of an earlier tick, so a resting input is scanned for one
    // more window before the module tries to sleep.
    if (static_seen_) {
        tick_pending_ = false;
        SetProcessFunction(&ug_base::TrySleep);
    } else {
        window_ = 0.0f;
        InstallRun();
        ScheduleTick(sample_clock + static_cast<uint32_t>(period_));
    }
    if (!InputStreams()) static_seen_ = true;
}

void ug_led::Peak(int offset, int count) noexcept
{
    if (!in_) return;
    float peak = window_;
    const float* in = in_ + offset;
    for (int i = 0; i < count; ++i) peak = std::max(peak, in[i]);
    window_ = peak;
}

void ug_led::PeakTick() noexcept
{
    const float peak = window_;
    float v = 2.0f * peak;
    if (response_ != kLinear) {
        // A peak of 0.05 gives v = 0.1, then 5 * (10 * -1) + 100 = 50, shown as 0.5. Zero is
        // raised to 1e-12 first, which keeps log10 finite, and ends at the floor of -1.
        v = kDecibelScale * (kVoltsPerUnit * std::log10(std::max(v, kSmallestPeak))) + kDecibelOffset;
        v = std::max(v, kDecibelFloor) * kScaleUnit;
    }
    // Rises pass whole, falls are cut to 0.5 a tick: from 1.0 down to -1.0 takes four ticks.
    const float d = std::max(v - shown_, kMaxFall);
    // A NaN input shows nothing new rather than a NaN reading.
    const bool changed = d != 0.0f && !std::isnan(d);
    if (changed) Publish(shown_ + d);
    const UPlug* input = PlugAt(PN_SIGNAL_IN);
    const float now = input ? input->GetSampleValue() : 0.0f;
    if (peak != now || changed || InputStreams()) {
        ScheduleTick(sample_clock + static_cast<uint32_t>(period_));
        // Starting from the present sample instead of 0 lets a wholly negative window show its own
        // peak.
        window_ = now;
    } else {
        tick_pending_ = false;
    }
}
