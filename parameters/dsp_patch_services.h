#pragma once
// What the audio-side patch manager asks of the rest of the engine: the voice
// list of its container (voices by MIDI key) and the plug-in object (program
// count, program change, host time listeners). Both are implemented by their
// owners; neither is owned by the manager. Audio thread unless stated.
#include <cstdint>

class UPlug;
class ug_patch_automator;

class dsp_voice_delivery {
public:
    virtual ~dsp_voice_delivery() = default;
    // Starts a voice for key; false when no voice could be had.
    virtual bool NoteOn(uint32_t time, int key, float velocity, int allocation_mode) noexcept = 0;
    // Releases the voice playing key (marked released at time).
    virtual void ReleaseKey(uint32_t time, int key, int allocation_mode) noexcept = 0;
    // A value for the clone of the destination's receiving modules in the
    // voice playing key.
    virtual void QueueVoicePinEvent(uint32_t time, int key, UPlug* destination, const void* bytes,
                                    int size) noexcept = 0;
    // Stops the voice playing key at once.
    virtual void KillNote(uint32_t time, int key) noexcept = 0;
    // Every module of every active voice gets PatchChange.
    virtual void SendPatchChange(uint32_t time, int program) noexcept = 0;
};

class dsp_patch_host {
public:
    virtual ~dsp_patch_host() = default;
    virtual int GetProgramCount() const noexcept = 0;
    // The plug-in object's current program (audio thread).
    virtual void SetCurrentProgram(int program) noexcept = 0;
    // The automator gets UpdateTransport once per host block from now on.
    virtual void AddTimeInfoListener(ug_patch_automator* listener) = 0;
};
