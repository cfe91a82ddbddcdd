/*
 * Maps each input sample to a flag level or 0, with no state between calls.
 */
#include "modules/utility/ug_denormal_detect.h"

#include "modules/utility/SampleBits.h"
#include "modules/utility/SampleMap.h"

void ug_denormal_detect::SubProcess(int offset, int count) noexcept
{
    MapSamples(
        output_ + offset, count, [](float x) { return IsSubnormal(x) ? kDenormalFlag : 0.0f; }, input_ + offset);
}
