#include "modules/utility/ug_obsolete.h"

#include <string>

#include "engine/ControllerNames.h"
#include "engine/MidiHelpers.h"

namespace {

constexpr char16_t kObsoleteText[] = u" This patch contains an obsolete module, it will be disabled";

void ListSwitchChoice(PinList& pins, int16_t* choice)
{
    pins.push_back({u"Choice", DR_IN, DT_ENUM, u"0", u"1,2,3,4", 0x1, u"", choice});
}

void ListAudio(PinList& pins, const char16_t* name, int direction, int flags)
{
    pins.push_back({name, direction, DT_FSAMPLE, u"", u"", flags, u"", nullptr});
}

}  // namespace

void ug_obsolete::Open()
{
    ug_base::Open();
    ShowMessage(kObsoleteText);
    // The process routine stays ProcessNothing: the outputs never change.
}

void ug_obs_UPushButton::ListPins(PinList& pins)
{
    pins.push_back({u"Channel", DR_IN, DT_ENUM, u"-1", kMidiChannelEnumList, 0x3, u"MIDI Channel", &choice_});
    pins.push_back({u"MIDI In", DR_IN, DT_MIDI, u"0", u"", 0,
                    u"Use this to automate the control from a MIDI sequence", &other_});
    pins.push_back({u"MIDI Out", DR_OUT, DT_MIDI, u"", u"", 0,
                    u"Sends MIDI controller messages when control is changed", nullptr});
    pins.push_back({u"MIDI Controller ID", DR_IN, DT_ENUM, u"11", ControllerEnumList(), 0x1,
                    u"Sets which MIDI controller this sends/responds to", &choice_});
    pins.push_back({u"Ignore Program Change", DR_IN, DT_BOOL, u"0", u"", 0,
                    u"Prevents this control responding to patch changes from 'Patch Select' module", &other_});
    pins.push_back({u"MIDI NRPN", DR_IN, DT_ENUM, u"0", u"range 0,16255", 0,
                    u"Used with Controller 99 and 101 to provide user definable controllers", &choice_});
    ListAudio(pins, u"Signal Out", DR_OUT, 0);
    ListAudio(pins, u"Inverse Out", DR_OUT, 0);
    pins.push_back({u"Lo Value", DR_IN, DT_FSAMPLE, u"0", u"", 0, u"", nullptr});
    pins.push_back({u"Hi Value", DR_IN, DT_FSAMPLE, u"10", u"", 0, u"", nullptr});
    pins.push_back({u"Toggle", DR_IN, DT_BOOL, u"0", u"", 0, u"One click for ON one for OFF", &other_});
}

void ug_obs_USwitch_v1::ListPins(PinList& pins)
{
    ListSwitchChoice(pins, &choice_);
    ListAudio(pins, u"Input", DR_IN, IO_LINEAR_INPUT);
    for (const char16_t* name : {u"Output 1", u"Output 2", u"Output 3", u"Output 4"}) ListAudio(pins, name, DR_OUT, 0);
}

void ug_obs_USwitch2_v1::ListPins(PinList& pins)
{
    ListSwitchChoice(pins, &choice_);
    for (const char16_t* name : {u"Input 1", u"Input 2", u"Input 3", u"Input 4"})
        ListAudio(pins, name, DR_IN, IO_LINEAR_INPUT);
    ListAudio(pins, u"Output", DR_OUT, 0);
}
