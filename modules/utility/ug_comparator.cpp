/*
 * Compares two inputs sample by sample and writes one of two levels. OnPlugStateChange picks the
 * Compare variant that matches which inputs are running, so a resting input is read once per call;
 * with both at rest, ProcessStatic writes the held result and counts down to sleep.
 */
#include "modules/utility/ug_comparator.h"

#include "engine/static_countdown.h"
#include "modules/utility/SampleMap.h"

template <bool kHeldA, bool kHeldB>
void ug_comparator::Compare(int offset, int count) noexcept
{
    // Both levels are converted once per call, so a changed level pin takes effect from the next
    // call. Equal inputs and NaN fail the a > b test and give lo: with both inputs at 8 V and the
    // default levels the output is -0.5, which is -5 V.
    const float hi = Level(hi_out_);
    const float lo = Level(lo_out_);
    MapSamples(
        out_ + offset, count, [hi, lo](float a, float b) { return a > b ? hi : lo; }, Operand<kHeldA>(a_, offset),
        Operand<kHeldB>(b_, offset));
}

void ug_comparator::ProcessStatic(int offset, int count) noexcept
{
    Compare<true, true>(offset, count);
    CountDownToSleep(*this, count);
}

void ug_comparator::OnPlugStateChange(uint32_t time, Connector* /*from*/, int /*state*/) noexcept
{
    if (!AllBound(a_, b_, out_)) return;
    const int sa = LargestInputState(*this, PN_INPUT_A);
    const int sb = LargestInputState(*this, PN_INPUT_B);
    if (sa == ST_RUN && sb == ST_RUN) {
        SetProcessFunction(&ug_comparator::Compare<false, false>);
    } else if (sa == ST_RUN) {
        SetProcessFunction(&ug_comparator::Compare<false, true>);
    } else if (sb == ST_RUN) {
        SetProcessFunction(&ug_comparator::Compare<true, false>);
    } else {
        // The count is restarted before the switch because ProcessStatic counts down from it.
        ResetStaticCount();
        SetProcessFunction(&ug_comparator::ProcessStatic);
    }
    // A new level on a value pin while both inputs rest is announced as a
    // change too.
    TransmitPinState(PN_OUTPUT, time, std::max({sa, sb, int{ST_STATIC}}));
}
