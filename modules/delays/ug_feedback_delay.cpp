/*
 * Carries audio across a graph loop without a wire: the send half writes its input straight into
 * the return half's output buffer. Stream states take a separate path, as events queued on the
 * return half one engine block ahead, which it then transmits from its own output. The return half
 * itself only writes the block's duration to its delay time output. Voice and group propagation
 * and voice copying are handed from each half to its partner, so both must be joined first; an
 * unjoined half skips these steps.
 */
#include "modules/delays/ug_feedback_delay.h"

#include <algorithm>

#include "engine/UPlug.h"
#include "engine/static_countdown.h"

// ---------------------------------------------------------------- send half

void ug_feedback_delay::JoinPartner(ug_feedback_delay_out& ret)
{
    feedback_pair::Join(*this, ret, {u"Audio Out", u"Delay Time Out"});
}

void ug_feedback_delay::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_feedback_delay::CopyToPartner);
    // No wire reaches these plugs of its own.
    TransmitPinState(PN_AUDIO_OUT, 0, ST_STATIC);
    TransmitPinState(PN_DELAY_TIME_OUT, 0, ST_STATIC);
}

void ug_feedback_delay::CopyToPartner(int offset, int count) noexcept
{
    // The same offset is used in both buffers, so the two halves must be processed with matching
    // block positions.
    float* to = partner_ ? partner_->AudioOutBuffer() : nullptr;
    if (to && audio_in_) std::copy_n(audio_in_ + offset, count, to + offset);
}

void ug_feedback_delay::CopyToPartnerThenSleep(int offset, int count) noexcept
{
    // The copy comes before the countdown, so the block in which the count runs out is still
    // delivered.
    CopyToPartner(offset, count);
    CountDownToSleep(*this, count);
}

void ug_feedback_delay::ForwardState(uint32_t time, int state) noexcept
{
    // The state travels in the event's first parameter, where the return half's HandleEvent picks
    // it up.
    if (partner_) partner_->AddEvent(partner_->NewEvent(time, UET_DEFERRED_ACTION, state));
}

void ug_feedback_delay::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    const UPlug* in = from ? from->to : nullptr;
    if (!in || in->index != PN_AUDIO_IN) return;
    // The return half's output follows one engine block later, with the
    // samples it is given.
    const uint32_t later = time + static_cast<uint32_t>(GetBlockSize());
    if (state == ST_STATIC) {
        // A constant of 0.3 reported twice is forwarded once; a change to 0.5, or a running spell
        // in between, makes it count as new.
        const float x = in->GetSampleValue();
        // The same constant reported again is not forwarded.
        if (!(last_state_ == ST_STATIC && x == last_static_)) ForwardState(later, ST_STATIC);
        last_static_ = x;
    } else {
        ForwardState(later, state);
    }
    // Stored last, because the check above needs the previous state.
    last_state_ = state;
    // One more engine block is copied once the input is static, so that the
    // return half holds the final values.
    FollowStreamState(*this, state, &ug_feedback_delay::CopyToPartner, &ug_feedback_delay::CopyToPartnerThenSleep);
}

void ug_feedback_delay::PropagateVoiceDownstream()
{
    ug_base::PropagateVoiceDownstream();
    // With no wire between the halves, the walk would end here unless the partner carried it on.
    if (partner_) partner_->PropagateVoiceDownstream();
}

void ug_feedback_delay::PropagateGroupDownstream(int id)
{
    ug_base::PropagateGroupDownstream(id);
    if (partner_) partner_->PropagateGroupDownstream(id);
}

void ug_feedback_delay::ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass)
{
    ug_base::ConnectClone(original, pass);
    // The original is cast to this half's type unchecked, so it must be a send half.
    feedback_pair::JoinClone<ug_feedback_delay, ug_feedback_delay_out>(*this, original, pass);
}

// ---------------------------------------------------------------- return half

ug_feedback_delay_out::ug_feedback_delay_out()
{
    SetProcessFunction(&ug_feedback_delay_out::WriteDelayTime);
}

void ug_feedback_delay_out::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_feedback_delay_out::WriteDelayTime);
    TransmitPinState(PN_AUDIO_OUT, 0, ST_STATIC);
    TransmitPinState(PN_DELAY_TIME_OUT, 0, ST_STATIC);
}

void ug_feedback_delay_out::WriteDelayTime(int offset, int count) noexcept
{
    // The engine block in milliseconds, at 1 V per millisecond.
    const double rate = GetSampleRate();
    // Signals are in units of 10 V, so 1 ms is 0.1 and the factor is 100, not 1000. A block of 96
    // at 48000 Hz gives 0.2, which is 2 V for 2 ms.
    const auto ms = static_cast<float>(rate > 0.0 ? GetBlockSize() * 100.0 / rate : 0.0);
    if (delay_time_out_) std::fill_n(delay_time_out_ + offset, count, ms);
    CountDownToSleep(*this, count);
}

void ug_feedback_delay_out::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_DEFERRED_ACTION) {
        // Sent with the event's own time stamp, which already includes the send half's one-block
        // shift.
        TransmitPinState(PN_AUDIO_OUT, e->time_stamp, e->parm1);
        return;
    }
    ug_base::HandleEvent(e);
}

void ug_feedback_delay_out::PropagateVoiceUpstream()
{
    ug_base::PropagateVoiceUpstream();
    // The upstream walk crosses the gap the other way, from the outputs back to the send half's
    // input.
    if (partner_) partner_->PropagateVoiceUpstream();
}

void ug_feedback_delay_out::PropagateGroupUpstream(int id)
{
    ug_base::PropagateGroupUpstream(id);
    if (partner_) partner_->PropagateGroupUpstream(id);
}

void ug_feedback_delay_out::ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass)
{
    ug_base::ConnectClone(original, pass);
    feedback_pair::JoinClone<ug_feedback_delay_out, ug_feedback_delay>(*this, original, pass);
}
