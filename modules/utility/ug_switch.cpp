/*
 * Copies audio between a single pin and a selectable one of many, in both directions. State
 * changes on the pins drive the work: they update the selection, announce stream states downstream
 * and install the process routine for the following samples. In the one-to-many class, Select
 * starts a zero countdown for the output it leaves, and Route works it off before the cheaper Copy
 * takes over. The many-to-one class remembers the states its inputs report, so that a later
 * selection can announce the right one.
 */
#include "modules/utility/ug_switch.h"

#include <algorithm>

#include "engine/UPlug.h"
#include "engine/static_countdown.h"

// ---------------------------------------------------------------- Switch (1->Many)

void ug_switch::Open()
{
    ug_base::Open();
    outputs_.clear();
    for (int pin = PN_FIRST_OUTPUT; pin < GetPlugCount(); ++pin) outputs_.push_back(PlugAt(pin)->GetSamplePointer());
    // Every output starts with one engine block of zeros.
    zero_fill_.assign(outputs_.size(), GetBlockSize());
    const bool bound = input_ && std::all_of(outputs_.begin(), outputs_.end(), [](float* b) { return b; });
    // A missing input or a single unbound output empties the list; OutputCount() is then 0 and the
    // next state change puts the module to sleep.
    if (!bound) outputs_.clear();
    SetProcessFunction(&ug_switch::Copy);
}

void ug_switch::Resume() noexcept
{
    ug_base::Resume();
    // A countdown that was cut short starts over with a whole block; finished ones (0) and
    // kCopying (-1) stay as they are.
    for (int& z : zero_fill_)
        if (z > 0) z = GetBlockSize();
}

// The choice is clamped: with 3 outputs, 5 selects index 2 and -4 selects index 0. The old output
// gets its countdown and its announcement before selected_ moves on, because both steps need the
// old index.
void ug_switch::Select(uint32_t t) noexcept
{
    const int k = SwitchSelection(choice_, OutputCount());
    if (k < 0 || k == selected_) return;
    if (selected_ >= 0) {
        zero_fill_[static_cast<size_t>(selected_)] = GetBlockSize();
        TransmitPinState(PN_FIRST_OUTPUT + selected_, t, ST_STATIC);
    }
    selected_ = k;
    TransmitPinState(PN_FIRST_OUTPUT + k, t, std::max(input_state_, int{ST_STATIC}));
    ResetStaticCount();
}

void ug_switch::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    const int n = OutputCount();
    if (n == 0) {
        SetProcessFunction(&ug_base::TrySleep);
        return;
    }
    const uint32_t t = sample_clock;
    const int pin = from->to->index;
    // Runs on the first event only, as Select then sets selected_. The chosen output is left out
    // because Select announces it.
    if (selected_ < 0) {
        const int chosen = SwitchSelection(choice_, n);
        for (int k = 0; k < n; ++k)
            if (k != chosen) TransmitPinState(PN_FIRST_OUTPUT + k, t, ST_STATIC);
    }
    if (pin == PN_CHOICE || selected_ < 0) Select(t);
    if (pin == PN_INPUT) {
        input_state_ = state;
        TransmitPinState(PN_FIRST_OUTPUT + selected_, t, state);
    }
    // With n above 0, Select has made selected_ a valid index by now.
    int& own = zero_fill_[static_cast<size_t>(selected_)];
    if (input_state_ == ST_RUN) {
        // The selected output's own count is left out: it may still hold a block from Open or a
        // resting input, but Route never zeroes that output.
        const bool zeros_owed =
            std::any_of(zero_fill_.begin(), zero_fill_.end(), [&](const int& z) { return &z != &own && z > 0; });
        if (zeros_owed)
            SetProcessFunction(&ug_switch::Route<false>);
        else
            SetProcessFunction(&ug_switch::Copy);
        own = kCopying;
    } else {
        own = GetBlockSize();
        ResetStaticCount();
        SetProcessFunction(&ug_switch::Route<true>);
    }
}

void ug_switch::Copy(int offset, int count) noexcept
{
    if (selected_ < 0 || outputs_.empty()) return;
    std::copy_n(input_ + offset, count, outputs_[static_cast<size_t>(selected_)] + offset);
}

// Each call takes count off the zeros owed: with a block of 96 and calls of 48, a lost output goes
// 96, 48, 0. The second call then finds nothing owed and, while the input streams, hands over to
// Copy.
template <bool kStatic>
void ug_switch::Route(int offset, int count) noexcept
{
    bool zeros_owed = false;
    for (int k = 0; k < OutputCount(); ++k) {
        int& z = zero_fill_[static_cast<size_t>(k)];
        if (k == selected_ || z <= 0) continue;
        std::fill_n(outputs_[static_cast<size_t>(k)] + offset, count, 0.0f);
        z -= count;
        zeros_owed = zeros_owed || z > 0;
    }
    Copy(offset, count);
    if constexpr (kStatic)
        CountDownToSleep(*this, count);
    else if (!zeros_owed)
        SetProcessFunction(&ug_switch::Copy);
}

// ---------------------------------------------------------------- Switch (Many->1)

void ug_switch2::Open()
{
    ug_base::Open();
    // Sized before Select, which takes the number of inputs from it.
    states_.assign(static_cast<size_t>(std::max(GetPlugCount() - PN_FIRST_INPUT, 0)), ST_STOP);
    Select(sample_clock);
    SetProcessFunction(&ug_switch2::Copy);
}

// Caches the sample pointer of the chosen input for the process routines. Without inputs the
// pointer stays null, which makes ChooseRoutine pick Zero.
void ug_switch2::Select(uint32_t t) noexcept
{
    const int k = SwitchSelection(choice_, static_cast<int>(states_.size()));
    selected_ = k;
    selected_input_ = nullptr;
    int state = ST_STATIC;
    if (k >= 0) {
        selected_input_ = PlugAt(PN_FIRST_INPUT + k)->GetSamplePointer();
        state = std::max(int{states_[static_cast<size_t>(k)]}, int{ST_STATIC});
    }
    TransmitPinState(PN_OUTPUT, t, state);
}

void ug_switch2::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    const uint32_t t = sample_clock;
    const int pin = from->to->index;
    if (pin >= PN_FIRST_INPUT) {
        const int k = pin - PN_FIRST_INPUT;
        if (k >= static_cast<int>(states_.size())) return;
        states_[static_cast<size_t>(k)] = static_cast<uint8_t>(state);
        // An unselected input only has its state stored; Select reads it if the choice moves
        // there.
        if (k != selected_) return;
        TransmitPinState(PN_OUTPUT, t, state);
    } else if (pin == PN_CHOICE) {
        Select(t);
    }
    ChooseRoutine();
}

void ug_switch2::ChooseRoutine() noexcept
{
    if (!output_ || !selected_input_) {
        ResetStaticCount();
        SetProcessFunction(&ug_switch2::Zero);
    } else if (states_[static_cast<size_t>(selected_)] == ST_RUN) {
        SetProcessFunction(&ug_switch2::Copy);
    } else {
        // The resting value is still copied during the countdown, so the output block holds it
        // before the module sleeps.
        ResetStaticCount();
        SetProcessFunction(&ug_switch2::CopyThenSleep);
    }
}

void ug_switch2::Copy(int offset, int count) noexcept
{
    if (output_ && selected_input_) std::copy_n(selected_input_ + offset, count, output_ + offset);
}

void ug_switch2::CopyThenSleep(int offset, int count) noexcept
{
    Copy(offset, count);
    CountDownToSleep(*this, count);
}

void ug_switch2::Zero(int offset, int count) noexcept
{
    if (output_) std::fill_n(output_ + offset, count, 0.0f);
    CountDownToSleep(*this, count);
}
