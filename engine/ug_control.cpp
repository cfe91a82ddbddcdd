#include "engine/ug_control.h"

#include <string>

#include "engine/ControllerNames.h"
#include "engine/MidiHelpers.h"

ug_control::ug_control()
{
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_control::ListPins(PinList& pins)
{
    pins.push_back({u"Channel", DR_IN, DT_ENUM, u"-1", kMidiChannelEnumList, IO_PRIVATE | IO_IGNORE_PATCH_CHANGE | 0x1,
                    u"MIDI Channel", &channel_placeholder_});
    pins.push_back({u"MIDI In", DR_IN, DT_MIDI, u"0", u"", IO_PRIVATE, u"", &midi_in_placeholder_});
    pins.push_back({u"MIDI Out", DR_OUT, DT_MIDI, u"", u"", IO_PRIVATE, u"", nullptr});
    pins.push_back({u"MIDI Controller ID", DR_IN, DT_ENUM, u"-1", ControllerEnumList(), IO_PRIVATE | 0x1, u"",
                    &controller_id_});
    pins.push_back({u"Ignore Program Change", DR_IN, DT_BOOL, u"0", u"", IO_PRIVATE, u"", &ignore_program_change_});
    pins.push_back({u"MIDI NRPN", DR_IN, DT_ENUM, u"0", u"range 0,16255", IO_PRIVATE, u"", &nrpn_});
}
