#include "modules/utility/ug_monostable.h"

#include <algorithm>

#include "engine/SampleClock.h"
#include "engine/UPlug.h"
#include "modules/utility/SampleMap.h"

uint32_t ug_monostable::PulseSamples(float sample_rate, float length) noexcept
{
    float p = sample_rate * length;
    if (!(p > 1.0f)) p = 1.0f;  // also a NaN length
    return static_cast<uint32_t>(std::min(p, kLongestPulse));
}

void ug_monostable::Open()
{
    ug_base::Open();
    if (!AllBound(in_, length_, out_)) return;
    SetProcessFunction(&ug_monostable::Run);
    ScheduleCall(sample_clock, &ug_monostable::AnnounceOutput);
}

void ug_monostable::AnnounceOutput(ug_base* module)
{
    module->TransmitPinState(PN_SIGNAL_OUT, module->sample_clock, ST_STATIC);
}

void ug_monostable::EndPulseNow(ug_base* module)
{
    auto* self = static_cast<ug_monostable*>(module);
    // Only the end of the running pulse: never one of a pulse already ended.
    if (self->pulse_ && self->end_time_ == self->sample_clock) self->EndPulse(self->sample_clock);
}

void ug_monostable::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    if (!AllBound(in_, length_, out_) || from->to != PlugAt(PN_SIGNAL_IN)) return;
    input_state_ = state;
    if (state == ST_RUN)
        SetProcessFunction(&ug_monostable::Run);
    else
        CheckTrigger(sample_clock, GetBlockPosition());
}

void ug_monostable::CheckTrigger(uint32_t t, int position) noexcept
{
    if (!UpdateLogicLevel(in_[position], level_) || !level_ || value_ != kLogicFalse) return;
    value_ = kLogicTrue;
    SetProcessFunction(&ug_monostable::Run);
    ResetStaticCount();
    TransmitPinState(PN_SIGNAL_OUT, t, ST_STATIC);
    const uint32_t p = PulseSamples(GetSampleRate(), length_[position]);
    pulse_ = true;
    end_time_ = t + p;
    // A long pulse ends through a call, so the module may sleep meanwhile.
    if (p >= static_cast<uint32_t>(GetBlockSize())) ScheduleCall(t + p, &ug_monostable::EndPulseNow);
}

void ug_monostable::EndPulse(uint32_t t) noexcept
{
    pulse_ = false;
    value_ = kLogicFalse;
    SetProcessFunction(&ug_monostable::Run);
    ResetStaticCount();
    TransmitPinState(PN_SIGNAL_OUT, t, ST_STATIC);
}

void ug_monostable::Run(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    int i = 0;
    while (i < count) {
        const uint32_t now = start + static_cast<uint32_t>(i);
        // At (or, after a suspension, past) its end the pulse ends here.
        if (pulse_ && ClockAtOrBefore(end_time_, now)) EndPulse(now);
        // Write while the input keeps its side and the pulse goes on.
        const int n = pulse_ ? std::min(count - i, ClockDistance(end_time_, now)) : count - i;
        const float* in = in_ + offset + i;
        int run = 0;
        while (run < n && !(level_ ? in[run] < kLogicLowThreshold : in[run] > kLogicHighThreshold)) ++run;
        std::fill_n(out_ + offset + i, run, value_);
        i += run;
        if (input_state_ != ST_RUN) {
            static_count -= run;
            if (static_count <= 0) SetProcessFunction(&ug_base::TrySleep);
        }
        // The input left its side: its level flips there, so the loop goes on
        // from this very sample.
        if (run < n) CheckTrigger(start + static_cast<uint32_t>(i), offset + i);
    }
}
