/*
 * Runs each input sample through ClearSubnormal, with no state between calls.
 */
#include "modules/utility/ug_denormal_stop.h"

#include "modules/utility/SampleBits.h"
#include "modules/utility/SampleMap.h"

void ug_denormal_stop::SubProcess(int offset, int count) noexcept
{
    MapSamples(
        output_ + offset, count, [](float x) { return ClearSubnormal(x); }, input_ + offset);
}
