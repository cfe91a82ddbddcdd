#include "engine/ug_voice_mute.h"

#include <algorithm>

#include "engine/static_countdown.h"

void ug_voice_mute::ListPins(PinList& pins)
{
    PinDescription in;
    in.name = u"Signal In";
    in.datatype = DT_FSAMPLE;
    in.default_text = u"0";
    in.flags = IO_LINEAR_INPUT;
    in.buffer_slot = &input_;
    pins.push_back(in);

    PinDescription level;
    level.name = u"Level";
    level.datatype = DT_FLOAT;
    level.default_text = u"1";
    level.flags = IO_PRIVATE;
    level.variable = &level_;
    pins.push_back(level);

    PinDescription out;
    out.name = u"Signal Out";
    out.direction = DR_OUT;
    out.datatype = DT_FSAMPLE;
    out.buffer_slot = &output_;
    pins.push_back(out);

    PinDescription drum;
    drum.name = u"Drum Voice";
    drum.datatype = DT_BOOL;
    drum.default_text = u"0";
    drum.flags = IO_PRIVATE;
    drum.variable = &drum_voice_;
    pins.push_back(drum);
}

void ug_voice_mute::Open()
{
    SetProcessFunction(&ug_voice_mute::PassThenSleep);
    ug_base::Open();
}

void ug_voice_mute::Follow(uint32_t time, int state)
{
    GetPlug(PN_OUT)->TransmitState(time, state == ST_RUN ? ST_RUN : ST_STATIC);
    FollowStreamState(*this, state, &ug_voice_mute::Pass, &ug_voice_mute::PassThenSleep);
}

void ug_voice_mute::OnPlugStateChange(uint32_t time, Connector* /*from*/, int state)
{
    Follow(time, state);
}

void ug_voice_mute::Suspend()
{
    if (output_) std::fill_n(output_, GetBlockSize(), 0.0f);
    GetPlug(PN_OUT)->TransmitState(sample_clock, ST_STATIC);
    ug_base::Suspend();
}

void ug_voice_mute::Resume()
{
    ug_base::Resume();
    Follow(sample_clock, GetPlug(PN_IN)->stream_state);
}

void ug_voice_mute::Pass(int offset, int count)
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

void ug_voice_mute::PassThenSleep(int offset, int count)
{
    Pass(offset, count);
    CountDownToSleep(*this, count);
}
