/*
 * Sends console text to the GUI, putting the note about lost lines ahead of the next text so that
 * it stands where the gap was. When the note finds no room, the new text is dropped too.
 */
#include "modules/midi/ConsolePrinter.h"

#include "engine/EngineHost.h"
#include "engine/VnAudioMaster.h"
#include "engine/interThreadQue.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_base.h"
#include "modules/midi/FixedText.h"

bool ConsolePrinter::Print(ug_base& module, std::u16string_view text) noexcept
{
    if (dropped_ > 0) {
        FixedText<64> note;
        note.Append(u"(").Decimal(dropped_).Append(u" lines not shown)\n");
        if (!Send(module, note.View())) {
            // Counts the text in hand: with 3 lost before, a failed note makes it 4.
            ++dropped_;
            return false;
        }
        dropped_ = 0;
    }
    if (Send(module, text)) return true;
    ++dropped_;
    return false;
}

bool ConsolePrinter::Send(ug_base& module, std::u16string_view text) noexcept
{
    EngineHost* host = module.AudioMaster() ? module.AudioMaster()->GetHost() : nullptr;
    if (!host) return false;
    interThreadQue& queue = host->GetDspToGuiQueue();
    const int payload = my_output_stream::QueueStringBytes(text);
    // Tested before the first write, so a text that does not fit leaves no partial message behind.
    if (!queue.InFifoMode() ||
        queue.RingFreeSpace() < interThreadQue::kHeaderBytes + payload + interThreadQue::kClientMinFreeBytes)
        return false;
    my_msg_que_output_stream s(queue, module.handle, "prnt");
    s << static_cast<int32_t>(payload);
    s.WriteWString(text);
    s.Send();
    return true;
}
