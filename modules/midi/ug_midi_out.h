#pragma once
#include <cstdint>

#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "MIDI Out": a MIDI sink. The plug-in sends MIDI to the host through its
// "VST Output" module, so what is wired here goes nowhere; the module sleeps.
class ug_midi_out : public ug_module<ug_midi_out> {
public:
    enum Pin { PN_MIDI_IN, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_out";
    static constexpr auto Pins() { return std::array{MidiIn<ug_midi_out>(PN_MIDI_IN, &ug_midi_out::midi_in_)}; }
    static constexpr ModuleTypeRecord kType{u"MIDI Out", NAME_MIDI_OUT, GROUP_MIDI, MI_STRUCTURE_VIEW, &CreateInstance};

    void Open() override;

private:
    uint8_t midi_in_ = 0;
};

static_assert(PinTableIsValid(ug_midi_out::Pins(), ug_midi_out::PN_COUNT));
