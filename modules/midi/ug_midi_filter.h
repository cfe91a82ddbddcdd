#pragma once
#include <cstdint>

#include "engine/ug_midi_device.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "MIDI Filter": passes only the MIDI whose channel, note and velocity lie in
// set windows (every bound inclusive). System messages always pass; of the
// channel messages only note on and note off are tested against the note
// window, and only a note on that is not a note off in disguise (velocity
// 0) against the velocity window.
class ug_midi_filter : public ug_module<ug_midi_filter, ug_midi_device> {
public:
    enum Pin {
        PN_MIDI_IN,
        PN_MIDI_OUT,
        PN_CHANNEL_LO,
        PN_CHANNEL_HI,
        PN_NOTE_LO,
        PN_NOTE_HI,
        PN_VELOCITY_LO,
        PN_VELOCITY_HI,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_midi_filter";
    static constexpr auto Pins()
    {
        using M = ug_midi_filter;
        return std::array{
            ModulePin<M>{
                PN_MIDI_IN, {.name = u"MIDI In", .datatype = DT_MIDI, .notes = u"MIDI Input Plug"}, &M::midi_input_},
            ModulePin<M>{PN_MIDI_OUT,
                         {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .notes = u"MIDI Output Plug"},
                         &M::midi_out_},
            Window(PN_CHANNEL_LO, u"Channel Lo", u"1", u"range 1,16", u"MIDI Channel Low", &M::channel_lo_),
            Window(PN_CHANNEL_HI, u"Channel Hi", u"16", u"range 1,16", u"MIDI Channel Hi", &M::channel_hi_),
            Window(PN_NOTE_LO, u"Note Lo", u"0", u"range 0,127", u"Note Low", &M::note_lo_),
            Window(PN_NOTE_HI, u"Note Hi", u"127", u"range 0,127", u"Note Hi", &M::note_hi_),
            Window(PN_VELOCITY_LO, u"Velocity Lo", u"0", u"range 0,127", u"Velocity Low", &M::velocity_lo_),
            Window(PN_VELOCITY_HI, u"Velocity Hi", u"127", u"range 0,127", u"Velocity Hi", &M::velocity_hi_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"MIDI Filter", NAME_MIDI_FILTER, GROUP_MIDI, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void OnMidiData(int count, const uint8_t* bytes) noexcept override;

    // The window test of one message (any thread).
    bool Passes(int count, const uint8_t* bytes) const noexcept;

private:
    static constexpr ModulePin<ug_midi_filter> Window(int id, const char16_t* name, const char16_t* default_text,
                                                      const char16_t* range, const char16_t* notes,
                                                      int16_t ug_midi_filter::*member)
    {
        return {id,
                {.name = name,
                 .datatype = DT_ENUM,
                 .default_text = default_text,
                 .enum_list = range,
                 .flags = IO_AUDIO_NONLINEAR,
                 .notes = notes},
                member};
    }

    // Channels 1..16 as the pins show them; notes and velocities 0..127.
    int16_t channel_hi_ = 16;
    int16_t channel_lo_ = 1;
    int16_t velocity_hi_ = 127;
    int16_t velocity_lo_ = 0;
    int16_t note_hi_ = 127;
    int16_t note_lo_ = 0;
};

static_assert(PinTableIsValid(ug_midi_filter::Pins(), ug_midi_filter::PN_COUNT));
