/*
 * Queues time-stamped messages and sends them from the process call; WriteMessage wakes the module
 * only when the FIFO accepted the message.
 */
#include "modules/midi/ug_midi_in.h"

#include "engine/SampleClock.h"

ug_midi_in::ug_midi_in()
{
    fifo_.Init(kFifoBytes);
}

void ug_midi_in::Open()
{
    SetProcessFunction(&ug_base::TrySleep);
    ug_base::Open();
}

void ug_midi_in::WriteMessage(uint32_t time, const uint8_t* bytes, int count) noexcept
{
    if (fifo_.Write(time, bytes, count)) Wake();
}

void ug_midi_in::Process(int offset, int count) noexcept
{
    const uint32_t end = sample_clock + static_cast<uint32_t>(count);
    uint32_t position = sample_clock;
    while (!fifo_.IsEmpty() && ClockBefore(fifo_.PeekTime(), end)) {
        MidiByteFifo::Record r;
        const int used = fifo_.Read(r);
        // The position only moves forward: with the clock at 1000, stamps 990, 1010 and 1005 go
        // out at 1000, 1010 and 1010.
        if (ClockBefore(position, r.time)) position = r.time;
        midi_out_.Send(position, r.data1, r.size1, r.data2, r.size2);
        fifo_.Skip(used);
    }
    ug_base::Process(offset, count);
}
