#pragma once
#include <cstdint>

class EventProcessor;

// What a voice list tells the patch-parameter layer: the per-voice values
// "VoiceActive", "VoiceId" and "Gate" (by voice number) and every voice start.
// Audio thread. The container's patch parameter setter and patch manager
// implement it; without one the values go nowhere.
class VoiceListObserver {
public:
    virtual void SetVoiceActive(uint32_t time, int voice, float value) = 0;
    virtual void SetVoiceId(uint32_t time, int voice, int key) = 0;
    virtual void SetGate(uint32_t time, int voice, float value) = 0;
    virtual void StartVoice(uint32_t time, int key, bool was_idle, bool retrigger) = 0;
    // Receiver of the deferred start of waiting notes when the note source
    // does not take it (it answers by calling StartPendingNotes); may be null.
    virtual EventProcessor* DeferredActionTarget() = 0;

protected:
    ~VoiceListObserver() = default;
};
