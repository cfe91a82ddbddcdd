#pragma once
// What every filter module shares: the pitch-to-frequency rule, the reading
// of a pitch on a 0..10 V coefficient table, the Nyquist limit, the
// denormal guard of recursive states and the layout of the shared filter
// tables. Values in units of 10 V; every intermediate in single precision.
#include <cmath>
#include <cstdint>

#include "engine/LookupTable.h"
#include "modules/generators/FreqScale.h"

namespace filter_family {

// 2 pi as the single-precision constant the filters use.
inline constexpr float kTwoPi = 6.2831855f;
// Shared filter tables: entry i belongs to i / 512 (0 to 10 V), two guard
// points beyond, read by linear interpolation.
inline constexpr int kTableEntries = 514;
inline constexpr int kTableSteps = 512;
inline constexpr float kNyquistFraction = 0.495f;
inline constexpr float kDenormalGuard = 1e-18f;

// 1 V per octave: 440 x 2^(10p - 5) Hz (5 V = 440 Hz); 1 V per kHz: 10000 p.
inline float PitchToFrequency(float pitch, int16_t freq_scale) noexcept
{
    if (freq_scale == kVoltPerKhz) return 10000.0f * pitch;
    const float octaves = 10.0f * pitch - 5.0f;
    const float ratio = std::exp2(octaves);
    return 440.0f * ratio;
}

// Whether a pitch is read from the module's coefficient table (1 V per
// octave and not below 0; NaN reads the table too), and where: pitches
// above 10 V act as 10 V, NaN as 10 V.
inline bool ReadsTable(float pitch, int16_t freq_scale) noexcept
{
    return freq_scale != kVoltPerKhz && !(pitch < 0.0f);
}
inline float TablePosition(float pitch) noexcept
{
    return 1.0f > pitch ? pitch : 1.0f;
}

// A frequency held below 0.495 of the sample rate (NaN: the limit).
inline float NyquistLimit(float hz, float sample_rate) noexcept
{
    const float limit = kNyquistFraction * sample_rate;
    return limit > hz ? hz : limit;
}

// A frequency held at a filter's floor (NaN: the floor). At or below 0 Hz
// a pole of the recursion would sit on or outside the unit circle; each
// filter sets its floor where its recursion stays stable in single
// precision.
inline float FrequencyFloor(float hz, float floor_hz) noexcept
{
    return hz > floor_hz ? hz : floor_hz;
}

// A recursive state as it is stored: values far below 1e-18 become 0.
inline float GuardDenormal(float state) noexcept
{
    const float lifted = state + kDenormalGuard;
    return lifted - kDenormalGuard;
}

// The volts-derived position of table entry i: v = 10 i / 512 - 5, the
// octaves above or below 440 Hz.
inline float TableOctaves(int i) noexcept
{
    return static_cast<float>(10 * i) / static_cast<float>(kTableSteps) - 5.0f;
}

// Sizes the table, stores entry(i) for every entry and marks it filled.
template <class Entry>
void FillTable(ULookup& table, Entry entry)
{
    table.SetSize(kTableEntries);
    for (int i = 0; i < kTableEntries; ++i) table.SetValue(i, entry(i));
    table.initialised = true;
}

}  // namespace filter_family
