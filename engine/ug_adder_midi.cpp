/*
 * Forwards incoming MIDI data to the output, stamped with the current sample_clock.
 */
#include "engine/ug_adder_midi.h"

void ug_adder_midi::OnMidiData(int count, const uint8_t* bytes) noexcept
{
    midi_out_.Send(sample_clock, bytes, count);
}

void ug_adder_midi::AddInput(UPlug* source)
{
    ConnectPlugs(source, GetPlug(PN_IN));
}
