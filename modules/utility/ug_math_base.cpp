/*
 * Picks the sample routine of a two-input operation from its inputs' stream states. When neither
 * input runs, or the zero rule applies, ProcessStatic computes one sample, keeps it in held_ and
 * hands over to ProcessHold, which repeats it until the countdown ends.
 */
#include "modules/utility/ug_math_base.h"

#include <algorithm>

#include "engine/UPlug.h"
#include "engine/static_countdown.h"

void ug_math_base::OnPlugStateChange(uint32_t time, Connector* /*from*/, int /*state*/) noexcept
{
    const UPlug* a = PlugAt(PN_IN1);
    const UPlug* b = PlugAt(PN_IN2);
    if (!a || !b || !AllBound(in1_, in2_, out_)) return;
    const int s1 = a->stream_state;
    const int s2 = b->stream_state;
    int s = std::max(s1, s2);
    if (zero_rule_) {
        // A static zero here overrides a running second input: s drops from ST_RUN to ST_STATIC,
        // so the static branch below is taken.
        if (s1 < ST_RUN && a->GetSampleValue() == 0.0f) s = ST_STATIC;
        if (s2 < ST_RUN && b->GetSampleValue() == 0.0f) {
            ResetStaticCount();
            SetProcessFunction(&ug_math_base::ProcessStatic);
            TransmitPinState(PN_OUT, time, ST_STATIC);
            return;
        }
    }
    if (s == ST_RUN) {
        if (s1 < ST_RUN)
            SetProcessFunction(&ug_math_base::ProcessFirstStatic);
        else if (s2 < ST_RUN)
            SetProcessFunction(&ug_math_base::ProcessSecondStatic);
        else
            SetProcessFunction(&ug_math_base::ProcessBothStreaming);
    } else {
        ResetStaticCount();
        SetProcessFunction(&ug_math_base::ProcessStatic);
    }
    TransmitPinState(PN_OUT, time, s);
}

void ug_math_base::ProcessStatic(int offset, int count) noexcept
{
    // With both operands constant one sample is enough. It must be written before held_ is read
    // back from the buffer.
    ProcessSecondStatic(offset, 1);
    held_ = out_[offset];
    SetProcessFunction(&ug_math_base::ProcessHold);
    if (count > 1) {
        std::fill_n(out_ + offset + 1, count - 1, held_);
        CountDownToSleep(*this, count - 1);
    }
}

void ug_math_base::ProcessHold(int offset, int count) noexcept
{
    std::fill_n(out_ + offset, count, held_);
    CountDownToSleep(*this, count);
}

bool ug_math_base::RequiresPolyphony() const
{
    return (GetPlug(PN_IN1)->flags & PF_VOICE_SIGNAL) != 0 && (GetPlug(PN_IN2)->flags & PF_VOICE_SIGNAL) != 0;
}
