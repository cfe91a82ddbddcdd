#pragma once
// What the frequency analyser hands to its panel: the smoothed spectrum in
// decibels and the logarithmic bands. A triple buffer: the audio thread
// fills its own slot and publishes it with one atomic exchange; the GUI
// thread takes the latest published slot with another. Neither waits,
// locks or allocates, and neither ever sees a slot the other is writing.
#include <array>
#include <atomic>
#include <cstdint>

struct SpectrumFrame {
    static constexpr int kBins = 512;
    static constexpr int kBands = 528;
    std::array<float, kBins> spectrum{};
    std::array<float, kBands> bands{};
    uint32_t analysis = 0;  // count of analyses; 0 for none yet
};

class SpectrumExchange {
public:
    // Audio thread: the slot to fill; it stays the writer's until Publish.
    SpectrumFrame& Back() noexcept { return slots_[back_]; }
    // Audio thread: makes the filled slot the latest.
    void Publish() noexcept { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }
    // GUI thread: the latest frame, taking a newer one when there is one.
    // The reference stays valid until the next call.
    const SpectrumFrame& Latest() noexcept
    {
        if (middle_.load(std::memory_order_acquire) & kFresh)
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
        return slots_[front_];
    }

private:
    static constexpr int kIndex = 3;
    static constexpr int kFresh = 4;

    std::array<SpectrumFrame, 3> slots_{};
    int back_ = 0;                // audio thread
    std::atomic<int> middle_{1};  // the slot between them, with kFresh when new
    int front_ = 2;               // GUI thread
};
