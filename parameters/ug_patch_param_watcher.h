#pragma once
// "VN Patch Parameter Watcher": listens to module outputs that patch
// parameters follow and writes every change back into the audio-side
// parameter, which reports it to the GUI. Its inputs are added while the
// graph is built (GUI thread); the rest runs on the audio thread.
#include <cstdint>
#include <vector>

#include "engine/midi_output.h"
#include "engine/ug_base.h"

class dsp_patch_parameter_base;

class ug_patch_param_watcher : public ug_base {
public:
    enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_VIRTUAL_VOICE_ID, PN_FIRST_WATCHED };

    ug_patch_param_watcher();
    static ug_base* CreateInstance() { return new ug_patch_param_watcher(); }
    ug_base* Create() override { return new ug_patch_param_watcher(); }
    const char* GetClassName() const override { return "ug_patch_param_watcher"; }
    void ListPins(PinList& pins) override;
    void SetupPlugs() override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;

    // The parameter's own pin (an output) feeds a new input of this module.
    void AddWatchedParameter(dsp_patch_parameter_base* parameter);
    // The module whose "Hidden Input" the watcher's MIDI Out orders after it.
    ug_base* automator_out = nullptr;   // not owned

    const std::vector<dsp_patch_parameter_base*>& Watched() const noexcept { return watched_; }

private:
    std::vector<dsp_patch_parameter_base*> watched_;   // not owned
    std::vector<bool> polyphonic_;
    int32_t virtual_voice_id_ = 0;
    uint8_t midi_in_ = 0;
    midi_output midi_out_;
};
