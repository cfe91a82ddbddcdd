/*
 * Delays MIDI by one engine block with two halves that have no wire between them. The send half
 * copies each MIDI event into an event of the return half, dated one block later, and the return
 * half sends the bytes on when that event reaches it. Each half holds the other in partner_, which
 * also carries graph walks across the gap: downstream walks leave the send half through it,
 * upstream walks the return half.
 */
#include "modules/delays/ug_feedback_delay_midi.h"

// ---------------------------------------------------------------- send half

ug_feedback_delay_midi::ug_feedback_delay_midi()
{
    SetProcessFunction(&ug_base::TrySleep);
}

// The pin name stands in both halves' pin tables and names the output whose wires go to the return
// half.
void ug_feedback_delay_midi::JoinPartner(ug_feedback_delay_midi_out& ret)
{
    feedback_pair::Join(*this, ret, {u"MIDI Out"});
}

void ug_feedback_delay_midi::Open()
{
    SetProcessFunction(&ug_base::TrySleep);
    ug_base::Open();
}

void ug_feedback_delay_midi::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    // With no return half there is nowhere to queue the message, so it is dropped.
    if (!partner_) return;
    // A copy with its own bytes, due one engine block later; a full event
    // pool drops the message.
    VarnolaEvent* later = partner_->NewEvent(0, 0);
    if (!later) return;
    // Until AddEvent takes it, the new event belongs to this method, so a failed copy has to be
    // released here.
    if (!later->CopyFrom(*e)) {
        VarnolaEvent::Release(later);
        return;
    }
    // With blocks of 64 samples, a message stamped 1000 is due at 1064.
    later->time_stamp = e->time_stamp + static_cast<uint32_t>(GetBlockSize());
    partner_->AddEvent(later);
}

void ug_feedback_delay_midi::PropagateVoiceDownstream()
{
    ug_base::PropagateVoiceDownstream();
    if (partner_) partner_->PropagateVoiceDownstream();
}

void ug_feedback_delay_midi::PropagateGroupDownstream(int id)
{
    ug_base::PropagateGroupDownstream(id);
    if (partner_) partner_->PropagateGroupDownstream(id);
}

void ug_feedback_delay_midi::ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass)
{
    ug_base::ConnectClone(original, pass);
    feedback_pair::JoinClone<ug_feedback_delay_midi, ug_feedback_delay_midi_out>(*this, original, pass);
}

// ---------------------------------------------------------------- return half

ug_feedback_delay_midi_out::ug_feedback_delay_midi_out()
{
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_feedback_delay_midi_out::Open()
{
    SetProcessFunction(&ug_base::TrySleep);
    ug_base::Open();
}

void ug_feedback_delay_midi_out::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    const uint8_t* bytes = e->Data();
    // parm2 is the byte count; an event without bytes sends nothing.
    if (bytes && e->parm2 > 0) midi_out_.Send(e->time_stamp, bytes, e->parm2);
}

void ug_feedback_delay_midi_out::PropagateVoiceUpstream()
{
    ug_base::PropagateVoiceUpstream();
    if (partner_) partner_->PropagateVoiceUpstream();
}

void ug_feedback_delay_midi_out::PropagateGroupUpstream(int id)
{
    ug_base::PropagateGroupUpstream(id);
    if (partner_) partner_->PropagateGroupUpstream(id);
}

void ug_feedback_delay_midi_out::ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass)
{
    ug_base::ConnectClone(original, pass);
    feedback_pair::JoinClone<ug_feedback_delay_midi_out, ug_feedback_delay_midi>(*this, original, pass);
}
