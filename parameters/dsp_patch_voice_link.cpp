/*
 * Forwards calls in both directions between the voice list and the patch parameters, adapting
 * arguments where the two sides differ. Requests for a key go to the voice list, and its notices
 * go to the setter or the manager. A notice whose receiver is null is dropped.
 */
#include "parameters/dsp_patch_voice_link.h"

#include <cmath>

#include "engine/UPlug.h"
#include "engine/VoiceList.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/ug_patch_param_setter.h"

// The finite test precedes the cast because converting NaN or infinity to int is undefined. The
// cast truncates: 1.0 gives 1, 0.9 gives 0.
bool dsp_patch_voice_link::NoteOn(uint32_t time, int key, float velocity, int allocation_mode) noexcept
{
    // The voice list counts velocity in MIDI steps; a parameter gate plays
    // with velocity 1.
    const int steps = std::isfinite(velocity) ? static_cast<int>(velocity) : 0;
    return voices_.NoteOn(time, key, steps, allocation_mode, -1) != nullptr;
}

void dsp_patch_voice_link::ReleaseKey(uint32_t time, int key, int allocation_mode) noexcept
{
    voices_.ReleaseKey(time, key, allocation_mode);
    // No voice may be found for the key, and then there is nothing to mark.
    if (Voice* v = voices_.FindVoiceForNote(key)) v->MarkReleased(time);
}

void dsp_patch_voice_link::QueueVoicePinEvent(uint32_t time, int key, UPlug* destination, const void* bytes,
                                              int size) noexcept
{
    if (!destination) return;
    // One event per connection, addressed by the receiver's handle and pin index together with the
    // key.
    for (Connector* c : destination->connectors)
        voices_.QueueVoicePinEvent(time, c->to->owner->handle, c->to->index, key, size, bytes);
}

void dsp_patch_voice_link::KillNote(uint32_t time, int key) noexcept
{
    voices_.KillNote(time, key);
}

void dsp_patch_voice_link::SendPatchChange(uint32_t time, int program) noexcept
{
    voices_.SendPatchChange(container_, time, program);
}

void dsp_patch_voice_link::SetVoiceActive(uint32_t time, int voice, float value)
{
    if (setter_) setter_->SetVoiceActive(time, voice, value);
}

void dsp_patch_voice_link::SetVoiceId(uint32_t time, int voice, int key)
{
    if (setter_) setter_->SetVoiceId(time, voice, key);
}

void dsp_patch_voice_link::SetGate(uint32_t time, int voice, float value)
{
    if (setter_) setter_->SetGate(time, voice, value);
}

void dsp_patch_voice_link::StartVoice(uint32_t time, int key, bool /*was_idle*/, bool retrigger)
{
    if (manager_) manager_->StartVoice(time, key, retrigger);
}

EventProcessor* dsp_patch_voice_link::DeferredActionTarget()
{
    // Null when there is no setter, so the caller has to allow for that.
    return setter_;
}
