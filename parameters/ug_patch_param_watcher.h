#pragma once
// "VN Patch Parameter Watcher": listens to module outputs that patch
// parameters follow and writes every change back into the audio-side
// parameter, which reports it to the GUI. Its inputs are added while the
// graph is built (GUI thread); the rest runs on the audio thread.
#include <cstdint>
#include <vector>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

class dsp_patch_parameter_base;

class ug_patch_param_watcher : public ug_module<ug_patch_param_watcher> {
public:
    enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_VIRTUAL_VOICE_ID, PN_COUNT };
    // The watched plugs the graph builder adds follow the listed pins.
    static constexpr int PN_FIRST_WATCHED = PN_COUNT;
    static constexpr const char* kClassName = "ug_patch_param_watcher";
    static constexpr auto Pins()
    {
        using M = ug_patch_param_watcher;
        return std::array{
            MidiIn<M>(PN_MIDI_IN, &M::midi_in_, IO_PRIVATE),
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_, IO_PRIVATE),
            ModulePin<M>{
                PN_VIRTUAL_VOICE_ID,
                {.name = u"Voice/VirtualVoiceId", .datatype = DT_INT, .flags = IO_HOST_CONNECT | IO_POLYPHONIC},
                &M::virtual_voice_id_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"VN Patch Parameter Watcher", NAME_VN_PATCH_PARAMETER_WATCHER,
                                            GROUP_HIDDEN, MI_STRUCTURE_VIEW, &CreateInstance};

    ug_patch_param_watcher();
    void SetupPlugs() override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The parameter's own pin (an output) feeds a new input of this module.
    void AddWatchedParameter(dsp_patch_parameter_base* parameter);
    // The module whose "Hidden Input" the watcher's MIDI Out orders after it.
    ug_base* automator_out = nullptr;  // not owned

    const std::vector<dsp_patch_parameter_base*>& Watched() const noexcept { return watched_; }

private:
    std::vector<dsp_patch_parameter_base*> watched_;  // not owned
    std::vector<bool> polyphonic_;
    int32_t virtual_voice_id_ = 0;
    uint8_t midi_in_ = 0;
    midi_output midi_out_;
};

static_assert(PinTableIsValid(ug_patch_param_watcher::Pins(), ug_patch_param_watcher::PN_COUNT));
