#pragma once
#include <array>
#include <atomic>

#include "engine/HostParameterEntry.h"

// Host parameter changes made on threads other than the GUI thread, waiting
// for the next host block: a bounded ring of entries, many writers and one
// reader. It belongs to the application object for the plug-in's whole life,
// so that a host call on any thread may queue while the engine is rebuilt;
// the audio master applies it at the start of each block.
class HostParameterQueue {
public:
    static constexpr int kSlots = 1024;

    HostParameterQueue();

    // Any thread. False when the ring is full: the entry is refused and
    // nothing pending is overwritten.
    bool Push(HostParameterEntry* entry) noexcept;
    // Audio thread: applies every entry queued so far, in order.
    void Drain() noexcept;

private:
    std::array<std::atomic<HostParameterEntry*>, kSlots> ring_{};
    std::atomic<int> read_{0};
    std::atomic<int> write_{0};
    std::atomic<int> used_{0};
};
