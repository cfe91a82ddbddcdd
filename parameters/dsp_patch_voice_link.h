#pragma once
// Joins a processing container's voice list to its audio-side patch memory:
// the manager's per-voice requests go to the voice list, and what the voice
// list publishes (voice active, voice id, gate, voice starts) goes to the
// container's parameter setter and patch manager. Set up while the graph is
// built; used on the audio thread.
#include <cstdint>

#include "engine/VoiceListObserver.h"
#include "parameters/dsp_patch_services.h"

class VoiceList;
class dsp_patch_manager;
class ug_container;
class ug_patch_param_setter;

class dsp_patch_voice_link final : public dsp_voice_delivery, public VoiceListObserver {
public:
    // None of them owned; container is the one the voice list belongs to
    // (for patch changes), setter and manager may be null.
    dsp_patch_voice_link(VoiceList& voices, const ug_container* container, dsp_patch_manager* manager,
                         ug_patch_param_setter* setter) noexcept
        : voices_(voices), container_(container), manager_(manager), setter_(setter)
    {}

    // dsp_voice_delivery
    bool NoteOn(uint32_t time, int key, float velocity, int allocation_mode) noexcept override;
    void ReleaseKey(uint32_t time, int key, int allocation_mode) noexcept override;
    void QueueVoicePinEvent(uint32_t time, int key, UPlug* destination, const void* bytes, int size) noexcept override;
    void KillNote(uint32_t time, int key) noexcept override;
    void SendPatchChange(uint32_t time, int program) noexcept override;

    // VoiceListObserver
    void SetVoiceActive(uint32_t time, int voice, float value) override;
    void SetVoiceId(uint32_t time, int voice, int key) override;
    void SetGate(uint32_t time, int voice, float value) override;
    void StartVoice(uint32_t time, int key, bool was_idle, bool retrigger) override;
    EventProcessor* DeferredActionTarget() override;

private:
    VoiceList& voices_;
    const ug_container* container_;
    dsp_patch_manager* manager_;
    ug_patch_param_setter* setter_;
};
