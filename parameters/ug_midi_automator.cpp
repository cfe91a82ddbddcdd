#include "parameters/ug_midi_automator.h"

ug_midi_automator::ug_midi_automator()
{
    flags |= UGF_SORTS_EARLY;
}

void ug_midi_automator::ListPins(PinList& pins)
{
    ug_midi_device::ListPins(pins);
    pins[0].notes = u"MIDI Channel selection";
    pins[1].notes = u"Use this to automate the controls from a MIDI sequence";

    PinDescription out;
    out.name = u"MIDI Out";
    out.direction = DR_OUT;
    out.datatype = DT_MIDI;
    out.notes = u"Sends MIDI controller messages when control is changed";
    out.variable = &midi_out_;
    pins.push_back(out);

    PinDescription hidden;
    hidden.name = u"Hidden Output";
    hidden.direction = DR_OUT;
    hidden.datatype = DT_MIDI;
    hidden.default_text = u"0";
    hidden.flags = IO_PRIVATE;
    hidden.notes = u"Allows routing setup to position this ug correctly in sortorder";
    hidden.variable = &hidden_output_;
    pins.push_back(hidden);

    PinDescription send_all;
    send_all.name = u"Send All On Patch Change";
    send_all.datatype = DT_BOOL;
    send_all.default_text = u"0";
    send_all.flags = IO_MINIMISED;
    send_all.notes = u"Sends all MIDI Controllers when patch changes, usefull when using VN as a front-end for imbedded VSTs";
    send_all.variable = &send_all_pin_;
    pins.push_back(send_all);
}
