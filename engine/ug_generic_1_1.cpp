/*
 * Passes the input's stream state to the output and picks the matching process routine: continuous
 * processing, or processing that counts down to sleep.
 */
#include "engine/ug_generic_1_1.h"

#include "engine/static_countdown.h"

void ug_generic_1_1::Open()
{
    SetProcessFunction(&ug_generic_1_1::CallSubProcess);
    ug_base::Open();
    // Without a sample block on either side there is nothing to compute.
    if (!input_ || !output_) SetProcessFunction(&ug_base::ProcessNothing);
}

void ug_generic_1_1::OnPlugStateChange(uint32_t time, Connector* /*from*/, int state) noexcept
{
    // Sent before the buffer test, so the output's state is passed on even when nothing is
    // computed.
    if (UPlug* out = PlugAt(PN_OUT)) out->TransmitState(time, state);
    if (!input_ || !output_) return;
    FollowStreamState(*this, state, &ug_generic_1_1::CallSubProcess, &ug_generic_1_1::SubProcessThenSleep);
}

void ug_generic_1_1::SubProcessThenSleep(int offset, int count) noexcept
{
    SubProcess(offset, count);
    CountDownToSleep(*this, count);
}
