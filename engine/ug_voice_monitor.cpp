/*
 * Detects when a voice has fallen silent and retires it in two steps. Stream events on the inputs
 * update inputs_streaming_ and restart countdown_; Process acts once no input is running. It first
 * posts a deactivation, then in a later pass a suspension, both to the voice's note source, which
 * forwards them to the container.
 */
#include "engine/ug_voice_monitor.h"

#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"

ug_base* ug_voice_monitor::Clone()
{
    ug_base* copy = ug_base::Clone();
    // Copies are made while their voice is the newest of the container.
    if (ug_container* c = GetParentContainer())
        static_cast<ug_voice_monitor*>(copy)->voice_ = c->GetVoice(c->VoiceCount() - 1);
    return copy;
}

void ug_voice_monitor::Open()
{
    ug_adder2::Open();
    SetProcessFunction(&ug_base::ProcessNothing);
    // Counts as streaming until a stream event says otherwise, so a freshly opened voice is not
    // retired.
    inputs_streaming_ = 2;
    deactivated_ = false;
}

void ug_voice_monitor::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_STREAMING_START && e->event_type != UET_EVENT_STREAMING_STOP) {
        ug_base::HandleEvent(e);
        return;
    }
    UPlug* p = PlugAt(e->parm1);
    if (!p || p->IsOutput()) return;
    p->stream_state = e->event_type == UET_EVENT_STREAMING_START ? ST_RUN : ST_STOP;
    countdown_ = GetBlockSize();
    inputs_streaming_ = 0;
    for (int i = PN_IN; i < GetPlugCount(); ++i)
        if (plugs[static_cast<size_t>(i)]->stream_state == ST_RUN) inputs_streaming_ = 2;
}

void ug_voice_monitor::Process(int offset, int count) noexcept
{
    ug_base::Process(offset, count);
    if (inputs_streaming_ != 0 || !voice_) return;
    // Every sample counts, however the host cut the sub-block; the voice is
    // looked at only where a sub-block ends.
    countdown_ -= count;
    if (offset + count != GetBlockSize()) return;
    // A key held again cancels the first step, so the voice must be deactivated anew before it can
    // be suspended.
    if (voice_->IsHeld()) deactivated_ = false;
    if (voice_->SoundingAt(sample_clock, kReleaseGrace)) return;
    const intptr_t v = reinterpret_cast<intptr_t>(voice_);
    if (!deactivated_) {
        voice_->PostToNoteSource(AudioMaster()->RunEnd(), UET_DEACTIVATE_VOICE, 0, 0, v);
        deactivated_ = true;
    } else if (countdown_ < 0) {
        voice_->PostToNoteSource(sample_clock, UET_SUSPEND, 0, 0, v);
        deactivated_ = false;
    }
}
