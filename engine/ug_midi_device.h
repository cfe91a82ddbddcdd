#pragma once
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_base.h"

// Base of the modules that consume MIDI one message at a time: the MIDI input
// pin, the channel selection and the channel filter. Sleeps between events.
class ug_midi_device : public ug_base {
public:
    static ug_base* CreateInstance() { return new ug_midi_device(); }
    ug_base* Create() override { return new ug_midi_device(); }
    const char* GetClassName() const override { return "ug_midi_device"; }

    void HandleEvent(VarnolaEvent* e) override;
    void ListPins(PinList& pins) override;
    void Open() override;

    // One message that passed the channel filter, at the module's clock.
    virtual void OnMidiData(int count, const uint8_t* bytes);

    // True when a message of this many bytes passes the channel selection.
    static bool PassesChannel(int16_t channel, int count, const uint8_t* bytes) noexcept;

protected:
    uint8_t midi_input_ = 0;   // value of "MIDI In"
    midi_output midi_out_;
    int16_t channel_ = -1;     // -1 all; 0..15 = channel 1..16
};
