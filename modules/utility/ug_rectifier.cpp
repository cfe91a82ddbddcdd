/*
 * Writes the magnitude of each sample, so -0.3 gives 0.3.
 */
#include "modules/utility/ug_rectifier.h"

#include <cmath>

#include "modules/utility/SampleMap.h"

void ug_rectifier::SubProcess(int offset, int count) noexcept
{
    MapSamples(
        output_ + offset, count, [](float x) { return std::fabs(x); }, input_ + offset);
}
