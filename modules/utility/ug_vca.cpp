/*
 * Multiplies a signal by a gain derived from the volume input. OnPlugStateChange selects the curve
 * table, refreshes held_gain_ and installs the cheapest routine that fits the two stream states.
 * The modulated routines work out a gain per sample, while the static ones rely on held_gain_
 * being current.
 */
#include "modules/utility/ug_vca.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"
#include "engine/static_countdown.h"
#include "modules/utility/VcaCurveTables.h"

namespace {

// Table steps per 10 V: a volume of 0.5 (5 V) lands on entry 256.
constexpr float kCurveSteps = 512.0f;
constexpr float kFadeBelow = 0.001f;  // 10 mV
constexpr float kTiny = 1e-18f;

}  // namespace

float ug_vca::CurveGain(int16_t curve, float x) noexcept
{
    if (!(x > 0.0f)) return 0.0f;  // also NaN
    float g;
    switch (curve) {
    case kDecibelOld: {
        float e = 5.0f * (x - 1.0f);
        // Below 2 V the decibel line becomes three times steeper: x = 0.2 gives e = -4, and x =
        // 0.1 gives -5.5 instead of -4.5.
        if (e < -4.0f) e = 3.0f * (e + 4.0f) - 4.0f;
        g = std::pow(10.0f, e);
        break;
    }
    case kLinear:
        g = x;
        break;
    case kDecibel:
        g = VcaDecibelCurve(x);
        break;
    default: {
        // Scales the curve to run from 0 at x = 0 to 1 at x = 1; x = 0.5 gives about 0.18.
        const float k = 1.0f / (1.0f - std::exp(-3.0f));
        g = 1.0f - (1.0f - std::exp(3.0f * (x - 1.0f))) * k;
        break;
    }
    }
    // The factor x * 1000 is 1 at the threshold, so the fade joins without a step; x = 0.0005
    // halves the gain.
    if (x < kFadeBelow) g = x * g * 1000.0f;
    // Rounds gains far below kTiny to exact 0, which keeps denormals out of the audio loops;
    // ordinary gains are unchanged.
    g = (g + kTiny) - kTiny;
    return g <= kMaxGain ? g : kMaxGain;  // also an infinite gain
}

// The tables must be in place before the first state change, which dereferences them. The initial
// table matches the default curve_.
void ug_vca::Open()
{
    exp_table_ = GetTruncExpCurveTable(*this);
    db_table_ = GetDbCurveTable(*this);
    old_db_table_ = GetOldDbCurveTable(*this);
    table_ = exp_table_->Data();
    ug_base::Open();
    SetProcessFunction(&ug_vca::ProcessStatic);
}

void ug_vca::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_RESPONSE_CURVE) {
        switch (curve_) {
        case kDecibelOld:
            table_ = old_db_table_->Data();
            break;
        case kDecibel:
            table_ = db_table_->Data();
            break;
        case kLinear:
            break;  // reads no table
        default:
            table_ = exp_table_->Data();
            break;
        }
        // A curve change alters the gain even when the volume rests, and no volume event would
        // follow to refresh it.
        held_gain_ = CalcGain(ValueOf(PN_VOLUME));
    }
    if (pin == PN_VOLUME && state < ST_RUN) held_gain_ = CalcGain(ValueOf(PN_VOLUME));

    const UPlug* signal = PlugAt(PN_SIGNAL);
    const UPlug* volume = PlugAt(PN_VOLUME);
    const int signal_state = signal ? signal->stream_state : ST_STOP;
    const int volume_state = volume ? volume->stream_state : ST_STOP;
    int s = std::max(signal_state, volume_state);
    // A resting signal of 0 makes the product constant, even under a streaming volume.
    if (signal_state < ST_RUN && ValueOf(PN_SIGNAL) == 0.0f) s = ST_STATIC;
    // The negated comparison also catches NaN, for which CurveGain gives 0 as well.
    if (volume_state < ST_RUN && !(ValueOf(PN_VOLUME) > 0.0f)) {
        s = ST_STATIC;
        ResetStaticCount();
        SetProcessFunction(&ug_vca::ProcessStatic);
    } else if (s < ST_RUN || !signal_) {
        ResetStaticCount();
        SetProcessFunction(&ug_vca::ProcessStatic);
    } else if (volume_state == ST_RUN && volume_) {
        if (curve_ == kLinear)
            SetProcessFunction(&ug_vca::ProcessLinear);
        else
            SetProcessFunction(&ug_vca::ProcessModulated);
    } else {
        SetProcessFunction(&ug_vca::ProcessStaticVolume);
    }
    TransmitPinState(PN_OUTPUT, time, s);
}

void ug_vca::ProcessModulated(int offset, int count) noexcept
{
    const float* volume = volume_;
    const float* signal = signal_;
    const float* table = table_;
    float* out = output_;
    for (int i = offset; i < offset + count; ++i) {
        const float v = volume[i];
        float g;
        if (v > 1.0f) [[unlikely]] {
            g = CalcGain(v);
        } else {
            // 0 to 10 V from the table; negative and NaN read entry 0.
            const float position = v > 0.0f ? v * kCurveSteps : 0.0f;
            const float index = std::floor(position);
            // Linear interpolation: v = 0.3 gives position 153.6, so entry 153 plus 0.6 of the way
            // to 154. At v = 1 entries 512 and 513 are read, so the table needs one entry past the
            // 10 V point.
            const auto k = static_cast<int>(index);
            g = table[k] + (position - index) * (table[k + 1] - table[k]);
        }
        out[i] = BoundedSignal(signal[i]) * g;
    }
}

void ug_vca::ProcessLinear(int offset, int count) noexcept
{
    const float* volume = volume_;
    const float* signal = signal_;
    float* out = output_;
    for (int i = offset; i < offset + count; ++i) {
        const float v = volume[i];
        // NaN fails this comparison and becomes kMaxGain for a moment; the next line turns it into
        // 0.
        const float held = v < kMaxGain ? v : kMaxGain;
        const float g = v > 0.0f ? held : 0.0f;  // NaN: 0
        out[i] = BoundedSignal(signal[i]) * g;
    }
}

void ug_vca::ProcessStaticVolume(int offset, int count) noexcept
{
    const float g = held_gain_;
    const float* signal = signal_;
    float* out = output_;
    for (int i = offset; i < offset + count; ++i) out[i] = g * BoundedSignal(signal[i]);
}

// One sample stands for the whole range, which holds because the signal rests or the held gain is
// 0.
void ug_vca::ProcessStatic(int offset, int count) noexcept
{
    const float s = signal_ ? BoundedSignal(signal_[offset]) : 0.0f;
    std::fill_n(output_ + offset, count, held_gain_ * s);
    CountDownToSleep(*this, count);
}

// Products of voices cannot be formed from sums: two voices of 1 * 1 add up to 2, but (1 + 1) * (1
// + 1) is 4.
bool ug_vca::RequiresPolyphony() const
{
    const UPlug* signal = PlugAt(PN_SIGNAL);
    const UPlug* volume = PlugAt(PN_VOLUME);
    return signal && volume && (signal->flags & PF_VOICE_SIGNAL) && (volume->flags & PF_VOICE_SIGNAL);
}

float ug_vca::ValueOf(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}
