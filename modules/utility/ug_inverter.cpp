/*
 * Maps FlipSign over count samples from input_ to output_, both starting at offset.
 */
#include "modules/utility/ug_inverter.h"

#include "modules/utility/SampleBits.h"
#include "modules/utility/SampleMap.h"

void ug_inverter::SubProcess(int offset, int count) noexcept
{
    MapSamples(
        output_ + offset, count, [](float x) { return FlipSign(x); }, input_ + offset);
}
