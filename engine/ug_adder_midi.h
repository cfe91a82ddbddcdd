#pragma once
#include "engine/GrowingInputModule.h"
#include "engine/ug_midi_device.h"
#include "engine/ug_module.h"

// "MIDI Adder2": merges any number of MIDI wires into one.
class ug_adder_midi : public ug_module<ug_adder_midi, ug_midi_device>, public GrowingInputModule {
public:
    enum Pin { PN_OUT, PN_IN, PN_COUNT };
    static constexpr const char* kClassName = "ug_adder_midi";
    static constexpr auto Pins()
    {
        return std::array{
            ModulePin<ug_adder_midi>{
                PN_OUT, {.name = u"Out", .direction = DR_OUT, .datatype = DT_MIDI}, &ug_adder_midi::midi_out_},
            ModulePin<ug_adder_midi>{
                PN_IN, {.name = u"In", .datatype = DT_MIDI, .flags = IO_GROWING_INPUT}, &ug_adder_midi::midi_input_},
        };
    }

    void OnMidiData(int count, const uint8_t* bytes) noexcept override;
    // MIDI inputs take any number of wires: a further source joins "In".
    void AddInput(UPlug* source) override;
};

static_assert(PinTableIsValid(ug_adder_midi::Pins(), ug_adder_midi::PN_COUNT));
