#pragma once
#include <cstdint>

#include "engine/ControllerNames.h"
#include "engine/ModulePins.h"
#include "engine/ug_base.h"

// Base of the processing modules behind panel controls that MIDI can drive.
// Its modules read the controller id, NRPN and program-change setting; the
// channel is applied by the container's patch automation.
class ug_control : public ug_base {
public:
    enum Pin { PN_CHANNEL, PN_MIDI_IN, PN_MIDI_OUT, PN_CONTROLLER_ID, PN_IGNORE_PROGRAM_CHANGE, PN_NRPN, PN_COUNT };
    template <class M>
    static constexpr auto BasePins()
    {
        return std::array{
            ChannelIn<M>(PN_CHANNEL, &ug_control::channel_placeholder_,
                         IO_PRIVATE | IO_IGNORE_PATCH_CHANGE | IO_AUDIO_NONLINEAR),
            MidiIn<M>(PN_MIDI_IN, &ug_control::midi_in_placeholder_, IO_PRIVATE),
            ModulePin<M>{PN_MIDI_OUT,
                         {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .flags = IO_PRIVATE}},
            ModulePin<M>{PN_CONTROLLER_ID,
                         {.name = u"MIDI Controller ID",
                          .datatype = DT_ENUM,
                          .default_text = u"-1",
                          .enum_list = kControllerEnumList,
                          .flags = IO_PRIVATE | IO_AUDIO_NONLINEAR},
                         &ug_control::controller_id_},
            ModulePin<M>{
                PN_IGNORE_PROGRAM_CHANGE,
                {.name = u"Ignore Program Change", .datatype = DT_BOOL, .default_text = u"0", .flags = IO_PRIVATE},
                &ug_control::ignore_program_change_},
            ModulePin<M>{PN_NRPN,
                         {.name = u"MIDI NRPN",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"range 0,16255",
                          .flags = IO_PRIVATE},
                         &ug_control::nrpn_},
        };
    }

    ug_control();

protected:
    int16_t controller_id_ = -1;  // "MIDI Controller ID"; -1 none
    int16_t nrpn_ = 0;            // "MIDI NRPN"
    uint8_t ignore_program_change_ = 0;

private:
    // Placeholders for the pins the module does not read.
    int16_t channel_placeholder_ = -1;
    uint8_t midi_in_placeholder_ = 0;
    uint8_t midi_out_placeholder_ = 0;
};
