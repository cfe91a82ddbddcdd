#include "engine/ug_adder_midi.h"

void ug_adder_midi::ListPins(PinList& pins)
{
    PinDescription out;
    out.name = u"Out";
    out.direction = DR_OUT;
    out.datatype = DT_MIDI;
    out.variable = &midi_out_;
    pins.push_back(out);

    PinDescription in;
    in.name = u"In";
    in.direction = DR_IN;
    in.datatype = DT_MIDI;
    in.flags = IO_GROWING_INPUT;
    in.variable = &midi_input_;
    pins.push_back(in);
}

void ug_adder_midi::OnMidiData(int count, const uint8_t* bytes)
{
    midi_out_.Send(sample_clock, bytes, count);
}

void ug_adder_midi::AddInput(UPlug* source)
{
    ConnectPlugs(source, GetPlug(PN_IN));
}
