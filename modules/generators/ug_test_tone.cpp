/*
 * Makes a sine by adding a fixed phase step, worked out once in Open, for each sample.
 */
#include "modules/generators/ug_test_tone.h"

#include <cmath>

void ug_test_tone::Open()
{
    ug_base::Open();
    TransmitPinState(PN_OUT, sample_clock, ST_RUN);
    phase_ = 0.0f;
    const float rate = GetSampleRate();
    // Two pi times 1000 over the rate, about 0.1425 radians at 44100 Hz, which also stands in for
    // a rate of zero or less.
    step_ = 6283.1855f / (rate > 0.0f ? rate : 44100.0f);
    SetProcessFunction(&ug_test_tone::ProcessTone);
}

void ug_test_tone::ProcessTone(int offset, int count) noexcept
{
    constexpr float kTwoPi = 6.2831855f;
    constexpr double kWrapAbove = 6.283185307179586;
    for (int i = offset; i < offset + count; ++i) {
        phase_ += step_;
        out_[i] = 0.5f * std::sin(phase_);
        if (phase_ > kWrapAbove) phase_ -= kTwoPi;
    }
}
