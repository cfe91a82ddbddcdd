#include "engine/ug_io_mod.h"

ug_io_mod::ug_io_mod()
{
    flags |= UGF_IO_MODULE | UGF_BARRIER;
}

void ug_io_mod::ListPins(PinList& pins)
{
    PinDescription d;
    d.name = u"Spare";
    d.direction = DR_IN;
    d.datatype = DT_FSAMPLE;
    d.default_text = u"0";
    d.flags = IO_AUTO_RENAME | IO_AUTO_DUPLICATE | 0x40 | IO_CONTAINER_PLUG;
    d.notes = u"Connection to modules outside (at higher level of structure)";
    pins.push_back(d);
}

void ug_io_mod::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
    AddEvent(new VarnolaEvent(sample_clock, UET_UI_NOTIFY, 1, 0));
}
