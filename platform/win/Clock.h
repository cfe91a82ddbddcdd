#pragma once
// Millisecond clocks. Both are monotonic, never jump with the wall clock, and
// are safe on the audio thread (no lock, no allocation).

#include <cstdint>

namespace vn::win {

// Milliseconds since an arbitrary fixed point of this process; 64-bit, no wrap.
std::uint64_t MonotonicMilliseconds() noexcept;

// The system time: milliseconds since the system started, as 32 bits that
// wrap after about 49.7 days (compare with unsigned differences).
std::uint32_t timeGetTime() noexcept;

}  // namespace vn::win
