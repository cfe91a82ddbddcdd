#pragma once
// The pseudo-random integers of "random": 0 to 32767, like the C library's
// generator, but each module has its own, so no process-wide state is shared
// between plug-in instances or threads, and a seed gives the same sequence
// on every run and machine.
#include <cstdint>

class RandomSource {
public:
    static constexpr int kMax = 32767;

    explicit constexpr RandomSource(uint64_t seed) noexcept : state_(seed) {}

    // A seed that differs for each call in the process and each run (GUI
    // thread, while the graph is built).
    static uint64_t FreshSeed() noexcept;

    // The next integer, 0 to kMax. A 64-bit linear congruential step (Knuth's
    // MMIX constants) gives its top bits, which are the well-mixed ones.
    constexpr int Next() noexcept
    {
        state_ = state_ * kMultiplier + kIncrement;
        return static_cast<int>(state_ >> kShift);
    }

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ull;
    static constexpr uint64_t kIncrement = 1442695040888963407ull;
    static constexpr int kShift = 64 - 15;

    uint64_t state_;
};
