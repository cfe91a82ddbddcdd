#include "engine/LookupTable.h"

#include <cmath>
#include <cstddef>

void ULookup::SetSize(int n)
{
    if (n < 0)
        n = 0;
    values_.assign(static_cast<size_t>(n), 0.0f);
    count_ = n;
}

void ULookup::SetValue(int index, float x) noexcept
{
    if (index < 0 || index >= count_)
        return;
    values_[static_cast<size_t>(index)] = std::fabs(x) < 1e-20f ? 0.0f : x;
}

float ULookup::GetValue(int index) const noexcept
{
    if (index < 0 || index >= count_)
        return 0.0f;
    return values_[static_cast<size_t>(index)];
}

float ULookup::GetValueInterpolated(float x) const noexcept
{
    if (count_ == 0)
        return 0.0f;
    const float* t = values_.data();
    // !(x > 0) also catches NaN.
    const float v = x > 0.0f ? x * 512.0f : 0.0f;
    const int last = count_ - 1;
    if (!(v < static_cast<float>(last)))
        return t[last];
    const int i = static_cast<int>(std::floor(v));
    return t[i] + (t[i + 1] - t[i]) * (v - static_cast<float>(i));
}

void ULookup_Integer::SetSize(int n)
{
    if (n < 0)
        n = 0;
    values_.assign(static_cast<size_t>(n), 0);
    count_ = n;
}

void ULookup_Integer::SetValue(int index, int32_t value) noexcept
{
    if (index < 0 || index >= count_)
        return;
    values_[static_cast<size_t>(index)] = value;
}

int32_t ULookup_Integer::GetValue(int index) const noexcept
{
    if (index < 0 || index >= count_)
        return 0;
    return values_[static_cast<size_t>(index)];
}
