#include "engine/HostParameterQueue.h"

HostParameterQueue::HostParameterQueue()
{
    for (auto& slot : ring_) slot.store(nullptr, std::memory_order_relaxed);
}

bool HostParameterQueue::Push(HostParameterEntry* entry) noexcept
{
    if (!entry) return false;
    // A slot count bounds the pending entries: a full ring refuses the entry
    // instead of overwriting one that has not been applied yet.
    if (used_.fetch_add(1, std::memory_order_acq_rel) >= kSlots) {
        used_.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    int w = write_.load(std::memory_order_relaxed);
    while (!write_.compare_exchange_weak(w, (w + 1) % kSlots, std::memory_order_acq_rel, std::memory_order_relaxed)) {}
    ring_[static_cast<size_t>(w)].store(entry, std::memory_order_release);
    return true;
}

void HostParameterQueue::Drain() noexcept
{
    int r = read_.load(std::memory_order_relaxed);
    for (;;) {
        // A plain load first: the audio thread is the only reader, and an
        // empty ring (nearly every block) then costs no locked instruction.
        if (!ring_[static_cast<size_t>(r)].load(std::memory_order_acquire)) break;
        HostParameterEntry* entry = ring_[static_cast<size_t>(r)].exchange(nullptr, std::memory_order_acq_rel);
        if (!entry) break;
        r = (r + 1) % kSlots;
        read_.store(r, std::memory_order_release);
        used_.fetch_sub(1, std::memory_order_acq_rel);
        entry->ApplyOnAudioThread();
    }
}
