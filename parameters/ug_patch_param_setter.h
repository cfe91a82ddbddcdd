#pragma once
// "VN Patch Parameter Setter": publishes per-voice state (active, voice id,
// gate) to the modules of one voice at a time, and is the hub whose added
// output plugs feed module inputs bound to patch parameters. Sleeps between
// events; audio thread except the set-up.
#include <cstdint>
#include <vector>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

class ug_patch_param_setter : public ug_module<ug_patch_param_setter> {
public:
    enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_VOICE_ACTIVE, PN_VOICE_ID, PN_GATE, PN_COUNT };
    // The plugs the graph builder adds follow the listed pins.
    static constexpr int PN_FIRST_ADDED = PN_COUNT;
    static constexpr const char* kClassName = "ug_patch_param_setter";
    static constexpr auto Pins()
    {
        using M = ug_patch_param_setter;
        return std::array{
            MidiIn<M>(PN_MIDI_IN, &M::midi_in_),
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_),
            ModulePin<M>{PN_VOICE_ACTIVE,
                         {.name = u"VoiceActive", .direction = DR_OUT, .datatype = DT_FLOAT},
                         &M::voice_active_},
            ModulePin<M>{PN_VOICE_ID, {.name = u"VoiceId", .direction = DR_OUT, .datatype = DT_INT}, &M::voice_id_},
            ModulePin<M>{PN_GATE, {.name = u"Gate", .direction = DR_OUT, .datatype = DT_FLOAT}, &M::gate_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"VN Patch Parameter Setter", NAME_VN_PATCH_PARAMETER_SETTER, GROUP_HIDDEN,
                                            MI_STRUCTURE_VIEW, &CreateInstance};

    ug_patch_param_setter();
    void Open() override;
    // A deferred voice action starts the notes that waited for a free voice.
    void HandleEvent(VarnolaEvent* e) noexcept override;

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
    uint8_t midi_in_ = 0;  // placeholder pins, no effect
    midi_output midi_out_;
};

static_assert(PinTableIsValid(ug_patch_param_setter::Pins(), ug_patch_param_setter::PN_COUNT));
