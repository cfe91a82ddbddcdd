/*
 * Stores floats and reads them back, blending between neighbouring entries, with the table indexed
 * at 512 steps per unit of x.
 */
#include "engine/LookupTable.h"

#include <cmath>
#include <cstddef>

void ULookup::SetValue(int index, float x) noexcept
{
    Store(index, std::fabs(x) < 1e-20f ? 0.0f : x);
}

float ULookup::GetValueInterpolated(float x) const noexcept
{
    if (count_ == 0) return 0.0f;
    const float* t = Data();
    // !(x > 0) also catches NaN.
    const float v = x > 0.0f ? x * 512.0f : 0.0f;
    const int last = count_ - 1;
    // Past this test v is below last, so t[i + 1] exists; x = 0.25 gives v = 128 and reads t[128].
    if (!(v < static_cast<float>(last))) return t[last];
    const int i = static_cast<int>(std::floor(v));
    return t[i] + (t[i + 1] - t[i]) * (v - static_cast<float>(i));
}
