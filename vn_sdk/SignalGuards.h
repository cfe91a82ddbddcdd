#pragma once
// Samples come from other modules, hosts and stored projects as any float,
// NaN and infinities included. A module that keeps a sample in its state
// (a delay line, a filter, a phase) or turns one into an index takes it
// through these first, so that no input leaves it stuck at NaN or makes a
// conversion overflow. Units of 10 V. Audio thread.

namespace vn::sdk {

// 10 MV: far beyond any signal a patch means.
inline constexpr float kSignalLimit = 1.0e6f;
// Magnitudes at which a float still converts to a 32-bit integer.
inline constexpr float kIndexLimit = 1073741824.0f;  // 2^30

// x held to +-limit; NaN gives `nan_value`.
constexpr float BoundedSample(float x, float nan_value = 0.0f, float limit = kSignalLimit) noexcept
{
    if (x >= -limit) return x <= limit ? x : limit;
    return x < -limit ? -limit : nan_value;
}
constexpr double BoundedValue(double x, double limit, double nan_value = 0.0) noexcept
{
    if (x >= -limit) return x <= limit ? x : limit;
    return x < -limit ? -limit : nan_value;
}

// x held to +-2^30 so that it converts to an integer; NaN gives -2^30.
// Two compares that compile to min and max, for per-sample use.
constexpr float IndexRange(float x) noexcept
{
    x = x > -kIndexLimit ? x : -kIndexLimit;
    return x < kIndexLimit ? x : kIndexLimit;
}

}  // namespace vn::sdk
