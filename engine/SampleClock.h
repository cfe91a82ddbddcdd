#pragma once
#include <cstdint>

// The engine's sample clock is an unsigned 32-bit count that wraps after about
// 27 hours at 44.1 kHz. Time stamps are compared through their signed distance,
// so two times less than 2^31 samples apart order correctly across the wrap.

// Signed distance from b to a in samples (a - b).
constexpr int32_t ClockDistance(uint32_t a, uint32_t b) noexcept
{
    return static_cast<int32_t>(a - b);
}

// True when time a lies before time b.
constexpr bool ClockBefore(uint32_t a, uint32_t b) noexcept
{
    return ClockDistance(a, b) < 0;
}

// True when time a lies at or before time b.
constexpr bool ClockAtOrBefore(uint32_t a, uint32_t b) noexcept
{
    return ClockDistance(a, b) <= 0;
}
