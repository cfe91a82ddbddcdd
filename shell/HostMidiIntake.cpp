/*
 * Feeds each block's host MIDI to the patch under a fixed budget and queues the excess. Deliver
 * first drains the queue at the block's start, then sends new events at their own offsets, or
 * passes them to Hold once the budget is spent or messages still wait. Send picks the long or
 * short form for both sources.
 */
#include "shell/HostMidiIntake.h"

#include <algorithm>
#include <cstring>

#include "engine/midi_output.h"
#include "platform/vst2/VstEvents.h"

HostMidiIntake::HostMidiIntake() : joined_(static_cast<size_t>(kMaxMessageBytes))
{
    backlog_.Init(kBacklogBytes);
}

void HostMidiIntake::Clear() noexcept
{
    // Read returns the length to skip, so records leave one at a time; lost_ keeps its count.
    while (!backlog_.IsEmpty()) {
        MidiByteFifo::Record r;
        backlog_.Skip(backlog_.Read(r));
    }
}

void HostMidiIntake::Send(const midi_output& out, uint32_t time, const uint8_t* bytes, int size) noexcept
{
    if (!bytes || size <= 0) return;
    if (bytes[0] == 0xF0) {
        out.Send(time, bytes, size);
        return;
    }
    uint32_t packed = 0;
    // The first byte goes lowest: 0x90, 0x3C, 0x64 pack to 0x643C90.
    for (int i = 0; i < std::min(size, 3); ++i) packed |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    out.SendShortMsg(time, packed);
}

void HostMidiIntake::Hold(const uint8_t* bytes, int size) noexcept
{
    // The time is stored as 0 because Deliver replays held messages at the block start. The size
    // limit matches joined_, which must hold a whole wrapped message.
    if (size > kMaxMessageBytes || !backlog_.Write(0, bytes, size)) lost_.fetch_add(1, std::memory_order_relaxed);
}

void HostMidiIntake::Deliver(VstEvents* events, const midi_output& out, uint32_t start) noexcept
{
    // Shared by backlog and new events: with 1000 waiting, at most 3096 new ones go out in this
    // block.
    int budget = kPerBlock;
    while (budget > 0 && !backlog_.IsEmpty()) {
        MidiByteFifo::Record r;
        const int skip = backlog_.Read(r);
        const uint8_t* bytes = r.data1;
        if (r.data2 && r.size2 > 0) {
            std::memcpy(joined_.data(), r.data1, static_cast<size_t>(r.size1));
            std::memcpy(joined_.data() + r.size1, r.data2, static_cast<size_t>(r.size2));
            bytes = joined_.data();
        }
        Send(out, start, bytes, r.size1 + r.size2);
        // Skipped only after sending, since bytes may still point into the ring.
        backlog_.Skip(skip);
        --budget;
    }
    if (!events) return;
    // The host's list runs on past the two slots the header declares.
    VstEvent* const* slots = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        VstEvent* e = slots[i];
        if (e == nullptr) continue;
        // An offset of -1 would otherwise wrap to start - 1, before this block.
        if (e->deltaFrames < 0) e->deltaFrames = 0;
        const uint8_t* bytes = nullptr;
        int size = 0;
        if (e->type == kVstMidiType) {
            bytes = reinterpret_cast<const uint8_t*>(reinterpret_cast<const VstMidiEvent*>(e)->midiData);
            size = 3;
        } else if (e->type == kVstSysExType) {
            const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
            bytes = reinterpret_cast<const uint8_t*>(s->sysexDump);
            size = s->dumpBytes;
        }
        if (!bytes || size <= 0) continue;
        // Once messages wait, later ones wait behind them: the order holds.
        if (budget > 0 && backlog_.IsEmpty()) {
            Send(out, start + static_cast<uint32_t>(e->deltaFrames), bytes, size);
            --budget;
        } else {
            Hold(bytes, size);
        }
    }
}
