#pragma once
// The one mapping between a parameter's value and its normalised position
// (0 to 1) that the GUI side and the audio side of patch memory share.
// Normalised values come from hosts, module libraries and the automator, so
// the rule for bad input is the same everywhere: a position that is not a
// number changes nothing, one outside 0..1 is clamped, and a value that
// cannot be represented (a range with an infinite end) changes nothing.
// Pure functions; any thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

// The position of value in [minimum, maximum], clamped to 0..1; 0 when the
// range is empty, or its span or the position is not a finite number.
template <typename T>
float ValueToNormalized(T value, T minimum, T maximum) noexcept
{
    const double span = static_cast<double>(maximum) - static_cast<double>(minimum);
    if (!std::isfinite(span) || span == 0.0) return 0.0f;
    const double x = (static_cast<double>(value) - static_cast<double>(minimum)) / span;
    if (!std::isfinite(x)) return 0.0f;
    return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

inline float ValueToNormalized(bool value) noexcept
{
    return value ? 1.0f : 0.0f;
}

// A normalised position clamped to 0..1; false for a NaN.
inline bool ClampNormalized(float& x) noexcept
{
    if (std::isnan(x)) return false;
    x = std::clamp(x, 0.0f, 1.0f);
    return true;
}

// The value at position x of [minimum, maximum]; false (value untouched)
// when x is NaN or the value is not finite. Integers are clamped to 32 bits.
template <typename T>
bool NormalizedToValue(float x, T minimum, T maximum, T& value) noexcept
{
    if (!ClampNormalized(x)) return false;
    const double v = static_cast<double>(minimum) + (static_cast<double>(maximum) - static_cast<double>(minimum)) * x;
    if (!std::isfinite(v)) return false;
    if constexpr (std::is_integral_v<T>)
        value = static_cast<T>(std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    else
        value = static_cast<T>(v);
    return true;
}

inline bool NormalizedToValue(float x, bool& value) noexcept
{
    if (!ClampNormalized(x)) return false;
    value = x >= 0.5f;
    return true;
}
