/*
 * Gives the MIDI sink TrySleep as its process function at open.
 */
#include "modules/midi/ug_midi_out.h"

void ug_midi_out::Open()
{
    SetProcessFunction(&ug_base::TrySleep);
    ug_base::Open();
}
