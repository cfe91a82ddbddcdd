/*
 * Multiplies two sample streams, moving between a plain routine while an input runs and one that
 * also counts down to sleep once both are static.
 */
#include "testkit/VoiceTestModules.h"

#include <algorithm>

#include "engine/static_countdown.h"

void ug_test_vca::Open()
{
    SetProcessFunction(&ug_test_vca::MultiplyThenSleep);
    ug_base::Open();
}

void ug_test_vca::OnPlugStateChange(uint32_t time, Connector*, int) noexcept
{
    // One running input is enough to keep the product changing.
    const bool run = GetPlug(PN_SIGNAL)->stream_state == ST_RUN || GetPlug(PN_GAIN)->stream_state == ST_RUN;
    GetPlug(PN_OUT)->TransmitState(time, run ? ST_RUN : ST_STATIC);
    FollowStreamState(*this, run ? ST_RUN : ST_STATIC, &ug_test_vca::Multiply, &ug_test_vca::MultiplyThenSleep);
}

void ug_test_vca::Multiply(int offset, int count) noexcept
{
    float* out = out_ + offset;
    // With either buffer missing the output is silence, not stale samples.
    if (!signal_ || !gain_) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = signal_[offset + i] * gain_[offset + i];
}

void ug_test_vca::MultiplyThenSleep(int offset, int count) noexcept
{
    Multiply(offset, count);
    CountDownToSleep(*this, count);
}
