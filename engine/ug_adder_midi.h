#pragma once
#include "engine/GrowingInputModule.h"
#include "engine/ug_midi_device.h"

// "MIDI Adder2": merges any number of MIDI wires into one.
class ug_adder_midi : public ug_midi_device, public GrowingInputModule {
public:
    enum Pin { PN_OUT = 0, PN_IN = 1 };

    static ug_base* CreateInstance() { return new ug_adder_midi(); }
    ug_base* Create() override { return new ug_adder_midi(); }
    const char* GetClassName() const override { return "ug_adder_midi"; }

    void ListPins(PinList& pins) override;
    void OnMidiData(int count, const uint8_t* bytes) override;
    // MIDI inputs take any number of wires: a further source joins "In".
    void AddInput(UPlug* source) override;
};
