#pragma once
// "VN Patch Parameter Setter": publishes per-voice state (active, voice id,
// gate) to the modules of one voice at a time, and is the hub whose added
// output plugs feed module inputs bound to patch parameters. Sleeps between
// events; audio thread except the set-up.
#include <cstdint>
#include <vector>

#include "engine/midi_output.h"
#include "engine/ug_base.h"

class ug_patch_param_setter : public ug_base {
public:
    enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_VOICE_ACTIVE, PN_VOICE_ID, PN_GATE, PN_FIRST_ADDED };

    ug_patch_param_setter();
    static ug_base* CreateInstance() { return new ug_patch_param_setter(); }
    ug_base* Create() override { return new ug_patch_param_setter(); }
    const char* GetClassName() const override { return "ug_patch_param_setter"; }
    void ListPins(PinList& pins) override;
    void Open() override;
    // A deferred voice action starts the notes that waited for a free voice.
    void HandleEvent(VarnolaEvent* e) override;

    void SetVoiceActive(uint32_t time, int voice, float value) noexcept;
    void SetVoiceId(uint32_t time, int voice, int32_t id) noexcept;
    void SetGate(uint32_t time, int voice, float value) noexcept;
    // Only modules of that voice receive the value.
    void SendToVoice(uint32_t time, int output_pin, int voice, int datatype, int size, const void* bytes) noexcept;

private:
    std::vector<float> voice_active_cache_;
    float gate_ = 0.0f;
    float voice_active_ = 1.0f;
    int32_t voice_id_ = 0;
    uint8_t midi_in_ = 0;       // placeholder pins, no effect
    midi_output midi_out_;
};
