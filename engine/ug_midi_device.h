#pragma once
#include <cstdint>

#include "engine/ModulePins.h"
#include "engine/midi_output.h"
#include "engine/ug_base.h"

// Base of the modules that consume MIDI one message at a time: the MIDI input
// pin, the channel selection and the channel filter. Sleeps between events.
class ug_midi_device : public ug_base {
public:
    enum Pin { PN_CHANNEL, PN_MIDI_IN, PN_COUNT };
    template <class M>
    static constexpr auto BasePins()
    {
        return std::array{
            ChannelIn<M>(PN_CHANNEL, &ug_midi_device::channel_),
            MidiIn<M>(PN_MIDI_IN, &ug_midi_device::midi_input_),
        };
    }

    void HandleEvent(VarnolaEvent* e) noexcept override;
    void Open() override;

    // One message that passed the channel filter, at the module's clock.
    virtual void OnMidiData(int count, const uint8_t* bytes) noexcept;

    // True when a message of this many bytes passes the channel selection.
    static bool PassesChannel(int16_t channel, int count, const uint8_t* bytes) noexcept;

protected:
    uint8_t midi_input_ = 0;  // value of "MIDI In"
    midi_output midi_out_;
    int16_t channel_ = -1;  // -1 all; 0..15 = channel 1..16
};
