/*
 * Formats MIDI events as text lines and posts them to the GUI queue. HandleEvent builds the line
 * and SendText posts it or returns false, in which case the line is added to dropped_.
 */
#include "modules/midi/ug_midi_monitor.h"

#include "engine/EngineHost.h"
#include "engine/VnAudioMaster.h"
#include "engine/interThreadQue.h"
#include "engine/my_msg_que_output_stream.h"

void ug_midi_monitor::Open()
{
    ug_base::Open();
    SendText(u"Sound ON");
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_midi_monitor::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    const auto rate = static_cast<uint32_t>(GetSampleRate());
    if (dropped_ > 0) {
        FixedText<64> note;
        note.Append(u"(").Decimal(dropped_).Append(u" lines not shown)\n");
        // If even the notice does not fit, the current line is given up as well: 3 dropped lines
        // become 4.
        if (!SendText(note.View())) {
            ++dropped_;
            return;
        }
        dropped_ = 0;
    }
    FormatMonitorLine(e->time_stamp, rate, e->parm2, e->Data(), line_);
    // An empty line has nothing to show, so it does not count as dropped.
    if (line_.Size() > 0 && !SendText(line_.View())) ++dropped_;
}

bool ug_midi_monitor::SendText(std::u16string_view text) noexcept
{
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    if (!host) return false;
    interThreadQue& queue = host->GetDspToGuiQueue();
    const int payload = my_output_stream::QueueStringBytes(text);
    // Never into the overflow queue, which grows on the heap: a console
    // line is not worth an allocation on the audio thread.
    if (!queue.InFifoMode() ||
        queue.RingFreeSpace() < interThreadQue::kHeaderBytes + payload + interThreadQue::kClientMinFreeBytes)
        return false;
    my_msg_que_output_stream s(queue, handle, "prnt");
    // The size precedes the text and has to match the bytes WriteWString adds.
    s << static_cast<int32_t>(payload);
    s.WriteWString(text);
    s.Send();
    return true;
}
