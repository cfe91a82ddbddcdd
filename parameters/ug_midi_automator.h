/*
 * Describes a module type through compile-time tables: Pins gives each pin's properties and the
 * member it is bound to, kType holds the record that names the type and how to create it, and the
 * closing static_assert checks the pin table against the Pin enum. The class itself overrides no
 * MIDI handling.
 */
#pragma once
// "MIDI Automator": the older automator module, kept so that projects that
// hold it load and keep their wires. MIDI arriving is dropped and nothing is
// ever sent.
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_midi_device.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

class ug_midi_automator : public ug_module<ug_midi_automator, ug_midi_device> {
public:
    // The entries of Pins follow this order. PN_COUNT stays last so that it equals the number of
    // pins, here 5; a new pin goes before it and needs its own entry in Pins.
    enum Pin { PN_CHANNEL, PN_MIDI_IN, PN_MIDI_OUT, PN_HIDDEN_OUT, PN_SEND_ALL, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_automator";
    static constexpr auto Pins()
    {
        using M = ug_midi_automator;
        // Held in a local so that the note can be set on it before it is copied into the array.
        auto channel = ChannelIn<M>(PN_CHANNEL, &M::channel_);
        channel.description.notes = u"MIDI Channel selection";
        return std::array{
            channel,
            MidiIn<M>(PN_MIDI_IN, &M::midi_input_, 0, u"Use this to automate the controls from a MIDI sequence"),
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_, 0, u"Sends MIDI controller messages when control is changed"),
            ModulePin<M>{PN_HIDDEN_OUT,
                         {.name = u"Hidden Output",
                          .direction = DR_OUT,
                          .datatype = DT_MIDI,
                          .default_text = u"0",
                          .flags = IO_PRIVATE,
                          .notes = u"Allows routing setup to position this ug correctly in sortorder"},
                         &M::hidden_output_},
            ModulePin<M>{PN_SEND_ALL,
                         {.name = u"Send All On Patch Change",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Sends all MIDI Controllers when patch changes, usefull when using "
                                   u"VN as a front-end for imbedded VSTs"},
                         &M::send_all_pin_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"MIDI Automator", NAME_MIDI_AUTOMATOR, GROUP_HIDDEN,
                                            MI_OWN_CONTAINER | MI_STRUCTURE_VIEW, &CreateInstance};

    ug_midi_automator();

private:
    midi_output hidden_output_;
    uint8_t send_all_pin_ = 0;  // no effect
};

static_assert(PinTableIsValid(ug_midi_automator::Pins(), ug_midi_automator::PN_COUNT));
