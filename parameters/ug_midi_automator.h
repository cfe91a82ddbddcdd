#pragma once
// "MIDI Automator": the older automator module, kept so that projects that
// hold it load and keep their wires. MIDI arriving is dropped and nothing is
// ever sent.
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_midi_device.h"

class ug_midi_automator : public ug_midi_device {
public:
    ug_midi_automator();
    static ug_base* CreateInstance() { return new ug_midi_automator(); }
    ug_base* Create() override { return new ug_midi_automator(); }
    const char* GetClassName() const override { return "ug_midi_automator"; }
    void ListPins(PinList& pins) override;

private:
    midi_output hidden_output_;
    uint8_t send_all_pin_ = 0;   // no effect
};
