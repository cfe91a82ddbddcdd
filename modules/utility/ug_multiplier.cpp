/*
 * Replaces the math template's sample mapping with plain product loops, one for each streaming
 * case.
 */
#include "modules/utility/ug_multiplier.h"

void ug_multiplier::ProcessBothStreaming(int offset, int count) noexcept
{
    const float* a = in1_ + offset;
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] * b[i];
}

void ug_multiplier::ProcessSecondStatic(int offset, int count) noexcept
{
    const float* a = in1_ + offset;
    // Read once per call, since a static input holds its value over the block. ProcessStatic also
    // comes through here, with a count of 1.
    const float k = in2_[offset];
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] * k;
}

void ug_multiplier::ProcessFirstStatic(int offset, int count) noexcept
{
    const float k = in1_[offset];
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = k * b[i];
}
