/*
 * Passes each MIDI message to every input wired to the output plug; while no plug is set, sending
 * does nothing.
 */
#include "engine/midi_output.h"

#include "engine/MidiHelpers.h"
#include "engine/UPlug.h"
#include "engine/ug_base.h"

void midi_output::SendShortMsg(uint32_t time, uint32_t packed) const
{
    if (!plug) return;
    // Lowest byte first: 0x403C90 becomes 90 3C 40, and the status byte decides how many are sent.
    const uint8_t bytes[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                              static_cast<uint8_t>(packed >> 16)};
    Send(time, bytes, ShortMsgLength(bytes[0]));
}

void midi_output::Send(uint32_t time, const uint8_t* bytes1, int size1, const uint8_t* bytes2, int size2) const
{
    if (!plug) return;
    for (Connector* c : plug->connectors)
        c->to->owner->QueuePinEvent(time, c->to->index, DT_MIDI, bytes1, size1, bytes2, size2);
}
