#pragma once
#include <vector>

#include "engine/midi_output.h"
#include "engine/ug_base.h"

// "VST Input": brings the host's input channels and MIDI into the graph.
// Pin 0 is the MIDI output, pins 1..n the audio outputs.
class ug_vst_in : public ug_base {
public:
    enum Pin { PN_MIDI_OUT = 0, PN_FIRST_AUDIO = 1 };

    static ug_base* CreateInstance() { return new ug_vst_in(); }
    ug_base* Create() override { return new ug_vst_in(); }
    const char* GetClassName() const override { return "ug_vst_in"; }

    void ListPins(PinList& pins) override;
    void Open() override;
    void Close() override;

    // Audio thread, before each host block: the host's input buffers and
    // their count. Pins beyond the count read buffer 0; with no buffer at all
    // they deliver silence.
    void SetHostBuffers(float* const* buffers, int count) noexcept;
    // The MIDI output through which the plug-in sends the host's MIDI.
    const midi_output& GetMidiOutput() const noexcept { return midi_out_; }
    int AudioPinCount() const noexcept { return GetPlugCount() - PN_FIRST_AUDIO; }

private:
    void Copy(int offset, int count);

    midi_output midi_out_;
    std::vector<const float*> host_;   // read position per audio pin
    std::vector<float*> outputs_;      // sample pointer per audio pin
};
