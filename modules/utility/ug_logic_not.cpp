/*
 * Inverts a logic level and announces each flip at its sample. A streaming input is followed in
 * SubProcess; a static one is tested once in OnPlugStateChange. Both paths end in Flip, which
 * restarts the routine and its sleep countdown.
 */
#include "modules/utility/ug_logic_not.h"

#include "engine/UPlug.h"

void ug_logic_not::Open()
{
    ScheduleCall(sample_clock, &ug_logic_not::AnnounceOutput);
    ug_generic_1_1::Open();
}

void ug_logic_not::AnnounceOutput(ug_base* module)
{
    module->TransmitPinState(PN_OUT, module->sample_clock, ST_STATIC);
}

void ug_logic_not::Flip(uint32_t time) noexcept
{
    // level_ already holds the new level, as UpdateLogicLevel changes it before Flip is called.
    value_ = LogicOutput(!level_);
    SetProcessFunction(&ug_logic_not::CallSubProcess);
    ResetStaticCount();
    TransmitPinState(PN_OUT, time, ST_STATIC);
}

void ug_logic_not::OnPlugStateChange(uint32_t /*time*/, Connector* /*from*/, int state) noexcept
{
    if (!input_ || !output_) return;
    input_state_ = state;
    if (state == ST_RUN) {
        SetProcessFunction(&ug_logic_not::CallSubProcess);
        ResetStaticCount();
        return;
    }
    if (const UPlug* in = PlugAt(PN_IN); in && UpdateLogicLevel(in->GetSampleValue(), level_)) Flip(sample_clock);
}

void ug_logic_not::SubProcess(int offset, int count) noexcept
{
    const float* in = input_ + offset;
    float* out = output_ + offset;
    // -1 means no flip in this call. With count 64 and a flip at 60, the countdown loses 4, not
    // 64.
    int last_flip = -1;
    for (int i = 0; i < count; ++i) {
        if (UpdateLogicLevel(in[i], level_)) {
            Flip(sample_clock + static_cast<uint32_t>(i));
            last_flip = i;
        }
        out[i] = value_;
    }
    if (input_state_ == ST_RUN) return;
    // A static input: one engine block of the settled value, then sleep.
    static_count -= last_flip < 0 ? count : count - last_flip;
    if (static_count <= 0) SetProcessFunction(&ug_base::TrySleep);
}
