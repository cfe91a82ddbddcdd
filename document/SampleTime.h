#pragma once
// Milliseconds to samples. Any thread.

#include <cstdint>
#include <limits>

// rate x (ms / 1000) + rate x (ms mod 1000) / 1000 with truncating integer
// division, so long times do not overflow the way rate x ms would. Results
// beyond the int range (more than about 12 hours at 48 kHz) are clamped.
inline int MillisecondsToSamples(int milliseconds, int sampleRate) noexcept
{
    const std::int64_t ms = milliseconds;
    const std::int64_t rate = sampleRate;
    const std::int64_t samples = rate * (ms / 1000) + rate * (ms % 1000) / 1000;
    if (samples > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (samples < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(samples);
}
