/*
 * Sends per-voice values to the modules of one voice rather than to every connected module.
 * SetVoiceActive, SetVoiceId and SetGate all end in SendToVoice, which walks the output's
 * connectors and queues an event on each module whose voice number matches. Open must run first,
 * since it sizes the cache that SetVoiceActive checks.
 */
#include "parameters/ug_patch_param_setter.h"

#include "engine/UPlug.h"
#include "engine/ug_container.h"

ug_patch_param_setter::ug_patch_param_setter()
{
    flags |= UGF_NEVER_SUSPEND | UGF_AUTOMATOR_MIDI_IN;
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_patch_param_setter::Open()
{
    for (int pin : {PN_VOICE_ACTIVE, PN_VOICE_ID, PN_GATE})
        if (UPlug* p = PlugAt(pin)) p->flags |= PF_VALUE_PENDING;
    ug_container* container = GetParentContainer();
    const size_t voices = container ? container->voices.size() : 1;
    // Starts equal to the output's own value, so SetVoiceActive with 1 right after opening sends
    // nothing.
    voice_active_cache_.assign(voices, voice_active_);
    ug_base::Open();
    SendPendingOutputs();
}

void ug_patch_param_setter::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_DEFERRED_ACTION) {
        // Handled completely here; the base class does not see this event.
        if (ug_container* container = GetParentContainer()) container->StartPendingNotes(e->time_stamp);
        return;
    }
    ug_base::HandleEvent(e);
}

void ug_patch_param_setter::SetVoiceActive(uint32_t time, int voice, float value) noexcept
{
    if (voice < 0 || static_cast<size_t>(voice) >= voice_active_cache_.size()) return;
    float& cached = voice_active_cache_[static_cast<size_t>(voice)];
    // Repeats are dropped for this pin only; ids and gates are sent even when unchanged.
    if (cached == value) return;
    cached = value;
    SendToVoice(time, PN_VOICE_ACTIVE, voice, DT_FLOAT, 4, &value);
}

void ug_patch_param_setter::SetVoiceId(uint32_t time, int voice, int32_t id) noexcept
{
    SendToVoice(time, PN_VOICE_ID, voice, DT_INT, 4, &id);
}

void ug_patch_param_setter::SetGate(uint32_t time, int voice, float value) noexcept
{
    SendToVoice(time, PN_GATE, voice, DT_FLOAT, 4, &value);
}

void ug_patch_param_setter::SendToVoice(uint32_t time, int output_pin, int voice, int datatype, int size,
                                        const void* bytes) noexcept
{
    UPlug* out = PlugAt(output_pin);
    if (!out) return;
    for (Connector* c : out->connectors) {
        ug_base* module = c->to->owner;
        if (module->voice_number == voice) module->QueuePinEvent(time, c->to->index, datatype, bytes, size);
    }
}
