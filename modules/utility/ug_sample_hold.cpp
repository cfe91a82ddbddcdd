/*
 * Captures an audio sample when Hold goes above zero and repeats it until the next rise. armed_
 * and held_ persist between calls, so a Hold that stays high across blocks does not capture again.
 */
#include "modules/utility/ug_sample_hold.h"

#include "engine/static_countdown.h"
#include "modules/utility/SampleMap.h"

void ug_sample_hold::Open()
{
    ug_base::Open();
    if (AllBound(audio_, hold_, out_)) SetProcessFunction(&ug_sample_hold::Run);
}

void ug_sample_hold::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    if (!AllBound(audio_, hold_, out_)) return;
    // A change on Audio alone is not announced, since it cannot alter held_.
    if (from->to == PlugAt(PN_HOLD)) TransmitPinState(PN_OUTPUT, time, state);
    if (LargestInputState(*this, PN_AUDIO, PN_HOLD) == ST_RUN) {
        SetProcessFunction(&ug_sample_hold::Run);
    } else {
        ResetStaticCount();
        SetProcessFunction(&ug_sample_hold::RunThenSleep);
    }
}

void ug_sample_hold::Run(int offset, int count) noexcept
{
    const float* audio = audio_ + offset;
    const float* hold = hold_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        if (armed_) {
            if (hold[i] > 0.0f) {
                held_ = audio[i];
                armed_ = false;
            }
        } else if (!(hold[i] > 0.0f)) {
            // Hold values 0, 1, 1, 0, 1 capture at the second and fifth samples; NaN re-arms like
            // zero.
            armed_ = true;
        }
        out[i] = held_;
    }
}

void ug_sample_hold::RunThenSleep(int offset, int count) noexcept
{
    Run(offset, count);
    CountDownToSleep(*this, count);
}
