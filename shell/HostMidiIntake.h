#pragma once
// The host's MIDI on its way into the patch: at most kPerBlock messages a
// block enter the engine (its event storage is fixed), in the order the host
// sent them; the rest wait here and go first in the next block, at its first
// sample. Only when even this store is full is a message lost, and counted,
// so the plug-in can say so. Storage is made at construction; audio thread.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/MidiByteFifo.h"

struct VstEvents;
class midi_output;

class HostMidiIntake {
public:
    static constexpr int kPerBlock = 4096;
    static constexpr int kBacklogBytes = 1 << 18;
    // The longest system-exclusive message kept whole.
    static constexpr int kMaxMessageBytes = 1 << 16;

    HostMidiIntake();

    // The backlog, then the host's events of this block, into the patch
    // through `out`; `start` is the block's first sample (engine clock).
    // Negative offsets are clamped to 0 (written back into the host's event).
    void Deliver(VstEvents* events, const midi_output& out, uint32_t start) noexcept;

    // Messages waiting for a later block.
    bool HasBacklog() const noexcept { return !backlog_.IsEmpty(); }
    // Messages lost because the backlog was full (any thread).
    uint32_t LostCount() const noexcept { return lost_.load(std::memory_order_relaxed); }
    // Drops the backlog (the engine restarted).
    void Clear() noexcept;

private:
    static void Send(const midi_output& out, uint32_t time, const uint8_t* bytes, int size) noexcept;
    void Hold(const uint8_t* bytes, int size) noexcept;

    MidiByteFifo backlog_;
    std::vector<uint8_t> joined_;  // a held message that wrapped in the ring
    std::atomic<uint32_t> lost_{0};
};
