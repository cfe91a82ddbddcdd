/*
 * Draws a new random level at each true trigger and writes it through output_. A one-sample ramp
 * makes the change a jump. Every new target reinstates ProcessOutput, which hands over to TrySleep
 * once may_sleep is still true after a block.
 */
#include "modules/utility/ug_random.h"

#include "engine/UPlug.h"

ug_random::ug_random() : random_(RandomSource::FreshSeed())
{
    output_.Init(ramped_output::LINEAR, 4);
}

void ug_random::Open()
{
    ug_base::Open();
    UPlug* out = PlugAt(PN_OUTPUT);
    if (!out || !out->GetSamplePointer()) return;
    output_.Bind(out);
    // The first 0 V is written and announced even before a trigger.
    SetProcessFunction(&ug_random::ProcessOutput);
}

void ug_random::Resume() noexcept
{
    ug_base::Resume();
    output_.ResetStaticCount();
}

void ug_random::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    if (!output_.plug || from->to != PlugAt(PN_TRIGGER_IN) || !trigger_) return;
    // A draw of 16384 gives about 0.50002, which is 5.0002 V.
    output_.SetTarget(sample_clock, Level(random_.Next()), 1);
    SetProcessFunction(&ug_random::ProcessOutput);
}

void ug_random::ProcessOutput(int offset, int count) noexcept
{
    bool may_sleep = true;
    output_.Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}
