/*
 * Each LogicStep keeps the old state, applies Reset and then Clock, and writes just the outputs
 * that differ.
 */
#include "modules/utility/ug_logic_counters.h"

void ug_logic_Bin_Count::LogicStep() noexcept
{
    const uint32_t before = count_;
    if (reset_.Rose(InputSample(PN_RESET))) count_ = 0;
    // Rose is tested first so that clock_ follows its input even while Reset blocks counting.
    if (clock_.Rose(InputSample(PN_CLOCK)) && !reset_.level && sample_clock > 0) ++count_;
    SetChangedBits(before, count_, kBits, [this](int bit, bool on) { SetOutput(bit, on); });
}

void ug_logic_counter::Open()
{
    ug_logic_complex::Open();
    index_ = 0;
    // LogicStep writes only when index_ changes, so the first output has to be raised here.
    if (OutputCount() >= 1) SetOutput(0, true);
}

void ug_logic_counter::LogicStep() noexcept
{
    const int n = OutputCount();
    if (n == 0) return;
    const int before = index_;
    if (reset_.Rose(InputSample(PN_RESET))) index_ = 0;
    if (clock_.Rose(InputSample(PN_CLOCK)) && !reset_.level && !(skips_first_sample_ && sample_clock == 0))
        index_ = (index_ + 1) % n;
    if (index_ == before) return;
    SetOutput(before, false);
    SetOutput(index_, true);
}

void ug_logic_shift::LogicStep() noexcept
{
    const uint32_t before = value_;
    if (reset_.Rose(InputSample(PN_RESET))) value_ = 0;
    input_.Rose(InputSample(PN_INPUT));
    // Input is read before this, so a simultaneous rise shifts in a 1: binary 101 becomes 1011.
    if (clock_.Rose(InputSample(PN_CLOCK))) value_ = (value_ << 1) | (input_.level ? 1u : 0u);
    SetChangedBits(before, value_, kBits, [this](int bit, bool on) { SetOutput(bit, on); });
}
