/*
 * Splits incoming events: MIDI that passes the channel selection goes to OnMidiData, other event
 * types go to ug_base.
 */
#include "engine/ug_midi_device.h"

#include "engine/MidiHelpers.h"

bool ug_midi_device::PassesChannel(int16_t channel, int count, const uint8_t* bytes) noexcept
{
    return PassesMidiChannel(channel, count, bytes);
}

void ug_midi_device::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    const uint8_t* bytes = e->Data();
    if (PassesChannel(channel_, e->parm2, bytes)) OnMidiData(e->parm2, bytes);
}

// Does nothing by default, so MIDI is dropped unless a derived module overrides this.
void ug_midi_device::OnMidiData(int /*count*/, const uint8_t* /*bytes*/) noexcept {}

void ug_midi_device::Open()
{
    SetProcessFunction(&ug_base::TrySleep);
    ug_base::Open();
}
