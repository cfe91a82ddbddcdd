#pragma once
// The transfer table of the wave shapers: entry i (0 to 512) holds the
// output, in units of 10 V, for the input i / 512 - 0.5 (-5 V to +5 V); one
// more entry is kept for the table's shape and never written. Audio thread
// (and any other); nothing allocates.
#include <cmath>
#include <string_view>

#include "modules/utility/WaveShapeText.h"

inline constexpr int kShapeLastEntry = 512;
inline constexpr int kShapeTableEntries = kShapeLastEntry + 2;

// The eleven points joined by straight lines, in single precision as the
// panel's grid gives them; entries past the last point's end keep their
// values. Entries that come out infinite or NaN (points at the edge of the
// float range), or below 1e-20 in size, are 0.
void BuildPointCurve(const WaveShapePoints& points, float* table) noexcept;

// 0.1 x the formula at each entry's input in volts; 0 V where it cannot be
// evaluated or is not finite (and below 1e-20 in size).
void BuildFormulaCurve(std::u16string_view formula, float* table) noexcept;

// The table read by linear interpolation at (x + 0.5) x 512. Inputs below
// -5 V give entry 0 and inputs at or above +5 V entry 512 exactly; so does
// NaN entry 0, rather than an index made from it.
inline float ShapeSample(const float* table, float x) noexcept
{
    const float p = (x + 0.5f) * static_cast<float>(kShapeLastEntry);
    if (!(p >= 0.0f)) return table[0];
    if (p >= static_cast<float>(kShapeLastEntry)) return table[kShapeLastEntry];
    const float whole = std::floor(p);
    const int index = static_cast<int>(whole);
    const float fraction = p - whole;
    return table[index] + fraction * (table[index + 1] - table[index]);
}
