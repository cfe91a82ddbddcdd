#pragma once
// Values on wires come from hosts, stored projects and other modules as any
// float, NaN and infinities included. A module whose state or output would
// keep such a value takes it through these helpers first, so that no input
// can leave it stuck at NaN or overflowing. Units of 10 V.

// 10 MV: far beyond any signal a patch means, small enough that a resonant
// filter or a large gain on it still gives a finite float.
inline constexpr float kSignalLimit = 1.0e6f;

// x held to +-kSignalLimit; NaN gives `nan_value`.
constexpr float BoundedSignal(float x, float nan_value = 0.0f) noexcept
{
    if (x >= -kSignalLimit) return x <= kSignalLimit ? x : kSignalLimit;
    return x < -kSignalLimit ? -kSignalLimit : nan_value;
}
