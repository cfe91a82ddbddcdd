/*
 * Opens asleep and queues one UET_UI_NOTIFY event at the current clock.
 */
#include "engine/ug_io_mod.h"

ug_io_mod::ug_io_mod()
{
    flags |= UGF_IO_MODULE | UGF_BARRIER;
}

void ug_io_mod::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
    AddEvent(NewEvent(sample_clock, UET_UI_NOTIFY, 1, 0));
}
