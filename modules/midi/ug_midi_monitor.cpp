#include "modules/midi/ug_midi_monitor.h"

void ug_midi_monitor::Open()
{
    ug_base::Open();
    console_.Print(*this, u"Sound ON");
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_midi_monitor::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    const auto rate = static_cast<uint32_t>(GetSampleRate());
    FormatMonitorLine(e->time_stamp, rate, e->parm2, e->Data(), line_);
    if (line_.Size() > 0) console_.Print(*this, line_.View());
}
