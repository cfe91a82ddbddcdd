/*
 * Smooths the magnitude of the input with a one-pole filter that has separate coefficients for
 * rising and falling. Open starts the loop that derives both coefficients per sample; state
 * changes switch to cached coefficients once neither control runs. level_ carries the envelope
 * from block to block.
 */
#include "modules/utility/ug_peak_det.h"

#include <algorithm>
#include <cmath>

#include "engine/UPlug.h"

namespace {

// Time constant per unit of control: 1 ms per volt.
constexpr float kRatePerUnit = 100.0f;
constexpr float kShortestControl = 0.001f;
constexpr float kFlush = 1e-18f;

}  // namespace

float ug_peak_det::Coefficient(float control, float sample_rate) noexcept
{
    // NaN counts as the shortest time.
    const float v = control > kShortestControl ? control : kShortestControl;
    // A control of 0.8 (8 V) is 8 ms; at 48 kHz that gives exp(-100 / 38400), about 0.9974.
    return std::exp(-kRatePerUnit / (sample_rate * v));
}

void ug_peak_det::Open()
{
    ug_base::Open();
    // Until the inputs' first states arrive.
    SetProcessFunction(&ug_peak_det::Follow<true>);
    TransmitPinState(PN_SIGNAL_OUT, sample_clock, ST_RUN);
}

void ug_peak_det::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    UPlug* attack = PlugAt(PN_ATTACK);
    UPlug* decay = PlugAt(PN_DECAY);
    if (!attack || !decay) return;
    const float rate = GetSampleRate();
    // Refreshed even while the other control runs, so Follow<false> finds both values current when
    // it takes over.
    if (from && from->to == attack) attack_coefficient_ = Coefficient(attack->GetSampleValue(), rate);
    if (from && from->to == decay) decay_coefficient_ = Coefficient(decay->GetSampleValue(), rate);
    if (attack->stream_state != ST_RUN && decay->stream_state != ST_RUN) {
        ResetStaticCount();
        SetProcessFunction(&ug_peak_det::Follow<false>);
    } else {
        SetProcessFunction(&ug_peak_det::Follow<true>);
    }
}

template <bool kModulated>
void ug_peak_det::Follow(int offset, int count) noexcept
{
    if (!in_ || !out_ || !attack_ || !decay_) return;
    const float rate = GetSampleRate();
    float level = level_;
    float a = attack_coefficient_;
    float d = decay_coefficient_;
    for (int i = offset; i < offset + count; ++i) {
        if constexpr (kModulated) {
            a = Coefficient(attack_[i], rate);
            d = Coefficient(decay_[i], rate);
        }
        const float m = std::fabs(in_[i]);
        // The coefficient is the share of the distance that remains: from level 0 towards 1 with
        // 0.9, the next level is 0.1.
        level = m + (level - m) * (m > level ? a : d);
        // Rounds a tiny decaying level to exact zero before it becomes denormal.
        level = (level + kFlush) - kFlush;
        // A NaN or infinite input would hold the level there for good.
        if (!std::isfinite(level)) level = 0.0f;
        out_[i] = level;
    }
    level_ = level;
}
