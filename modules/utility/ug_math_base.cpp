#include "modules/utility/ug_math_base.h"

#include <algorithm>

#include "engine/UPlug.h"
#include "engine/static_countdown.h"

void ug_math_base::ListMathPins(PinList& pins, int in1_flags, int in2_flags, const char16_t* hint)
{
    PinDescription in1;
    in1.name = u"Input 1";
    in1.direction = DR_IN;
    in1.datatype = DT_FSAMPLE;
    in1.default_text = u"8";
    in1.flags = in1_flags;
    in1.notes = hint;
    in1.buffer_slot = &in1_;
    pins.push_back(in1);

    PinDescription in2 = in1;
    in2.name = u"Input 2";
    in2.flags = in2_flags;
    in2.notes.clear();
    in2.buffer_slot = &in2_;
    pins.push_back(in2);

    PinDescription out;
    out.name = u"Output";
    out.direction = DR_OUT;
    out.datatype = DT_FSAMPLE;
    out.default_text = u"0";
    out.buffer_slot = &out_;
    pins.push_back(out);
}

void ug_math_base::OnPlugStateChange(uint32_t time, Connector* /*from*/, int /*state*/)
{
    UPlug* a = GetPlug(PN_IN1);
    UPlug* b = GetPlug(PN_IN2);
    const int s1 = a->stream_state;
    const int s2 = b->stream_state;
    int s = std::max(s1, s2);
    if (zero_rule_) {
        if (s1 < ST_RUN && a->GetSampleValue() == 0.0f) s = ST_STATIC;
        if (s2 < ST_RUN && b->GetSampleValue() == 0.0f) {
            ResetStaticCount();
            SetProcessFunction(&ug_math_base::ProcessStatic);
            GetPlug(PN_OUT)->TransmitState(time, ST_STATIC);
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
    GetPlug(PN_OUT)->TransmitState(time, s);
}

void ug_math_base::ProcessStatic(int offset, int count)
{
    ProcessSecondStatic(offset, 1);
    held_ = out_[offset];
    SetProcessFunction(&ug_math_base::ProcessHold);
    if (count > 1) {
        std::fill_n(out_ + offset + 1, count - 1, held_);
        CountDownToSleep(*this, count - 1);
    }
}

void ug_math_base::ProcessHold(int offset, int count)
{
    std::fill_n(out_ + offset, count, held_);
    CountDownToSleep(*this, count);
}

bool ug_math_base::RequiresPolyphony() const
{
    return (GetPlug(PN_IN1)->flags & PF_VOICE_SIGNAL) != 0 && (GetPlug(PN_IN2)->flags & PF_VOICE_SIGNAL) != 0;
}
