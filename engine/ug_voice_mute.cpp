#include "engine/ug_voice_mute.h"

#include <algorithm>

#include "engine/static_countdown.h"

void ug_voice_mute::Open()
{
    SetProcessFunction(&ug_voice_mute::PassThenSleep);
    ug_base::Open();
}

void ug_voice_mute::Follow(uint32_t time, int state)
{
    TransmitPinState(PN_OUT, time, state == ST_RUN ? ST_RUN : ST_STATIC);
    FollowStreamState(*this, state, &ug_voice_mute::Pass, &ug_voice_mute::PassThenSleep);
}

void ug_voice_mute::OnPlugStateChange(uint32_t time, Connector* /*from*/, int state) noexcept
{
    Follow(time, state);
}

void ug_voice_mute::Suspend() noexcept
{
    if (output_) std::fill_n(output_, GetBlockSize(), 0.0f);
    TransmitPinState(PN_OUT, sample_clock, ST_STATIC);
    ug_base::Suspend();
}

void ug_voice_mute::Resume() noexcept
{
    ug_base::Resume();
    const UPlug* in = PlugAt(PN_IN);
    Follow(sample_clock, in ? in->stream_state : ST_STOP);
}

void ug_voice_mute::Pass(int offset, int count) noexcept
{
    float* out = output_ + offset;
    if (!input_) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    const float* in = input_ + offset;
    if (level_ == 1.0f)
        std::copy_n(in, count, out);
    else
        for (int i = 0; i < count; ++i) out[i] = in[i] * level_;
}

void ug_voice_mute::PassThenSleep(int offset, int count) noexcept
{
    Pass(offset, count);
    CountDownToSleep(*this, count);
}
