#pragma once
// The counters and the shift register on the clocked-logic base.
#include <cstdint>

#include "engine/ug_module.h"
#include "modules/utility/ug_logic_complex.h"
#include "registry/ModuleTypeRecord.h"

namespace logic_pins {

// A run of outputs named "B0", "B1", ... from pin `first`.
template <class M, size_t N>
constexpr std::array<ModulePin<M>, N> BitOutputs(int first)
{
    constexpr const char16_t* kNames[] = {u"B0", u"B1", u"B2", u"B3", u"B4", u"B5", u"B6", u"B7", u"B8", u"B9"};
    static_assert(N <= std::size(kNames));
    std::array<ModulePin<M>, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = {first + static_cast<int>(i), {.name = kNames[i], .direction = DR_OUT, .datatype = DT_FSAMPLE}};
    return out;
}

template <class M>
constexpr ModulePin<M> LogicIn(int id, const char16_t* name)
{
    return {id, {.name = name, .datatype = DT_FSAMPLE, .flags = IO_AUDIO_NONLINEAR}};
}

}  // namespace logic_pins

// Writes the bits of a value that changed, B0 = bit 0, on outputs 0..bits-1.
template <class Step>
void SetChangedBits(uint32_t before, uint32_t after, int bits, Step set) noexcept
{
    const uint32_t changed = before ^ after;
    for (int b = 0; b < bits; ++b)
        if (changed & (1u << b)) set(b, (after >> b) & 1u);
}

// "Binary Counter": counts rising Clock edges (not while Reset is high, and
// not an edge on the very first sample) on eight outputs, B0 the lowest bit.
// The count keeps going past 255; the outputs show its low eight bits.
class ug_logic_Bin_Count : public ug_module<ug_logic_Bin_Count, ug_logic_complex> {
public:
    enum Pin { PN_CLOCK, PN_RESET, PN_B0, PN_COUNT = PN_B0 + 8 };
    static constexpr int kBits = 8;
    static constexpr const char* kClassName = "ug_logic_Bin_Count";
    static constexpr auto Pins()
    {
        using M = ug_logic_Bin_Count;
        return JoinPins(
            std::array{logic_pins::LogicIn<M>(PN_CLOCK, u"Clock"), logic_pins::LogicIn<M>(PN_RESET, u"Reset")},
            logic_pins::BitOutputs<M, kBits>(PN_B0));
    }
    static constexpr ModuleTypeRecord kType{u"Binary Counter", NAME_BINARY_COUNTER, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void LogicStep() noexcept override;

private:
    uint32_t count_ = 0;
    LogicInput clock_;
    LogicInput reset_;
};

// "Step Counter": one of its N "Out" pins high, the next one on each rising
// Clock edge while Reset is low, wrapping to the first; a rising Reset
// returns to the first.
class ug_logic_counter : public ug_module<ug_logic_counter, ug_logic_complex> {
public:
    enum Pin { PN_CLOCK, PN_RESET, PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_logic_counter";
    template <class M>
    static constexpr auto CounterPins()
    {
        return std::array{
            logic_pins::LogicIn<M>(PN_CLOCK, u"Clock"),
            logic_pins::LogicIn<M>(PN_RESET, u"Reset"),
            ModulePin<M>{PN_OUT,
                         {.name = u"Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .flags = IO_AUTO_DUPLICATE}},
        };
    }
    static constexpr auto Pins() { return CounterPins<ug_logic_counter>(); }
    static constexpr ModuleTypeRecord kType{u"Step Counter", NAME_STEP_COUNTER, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;
    void LogicStep() noexcept override;

protected:
    // Step Counter2 counts no edge on the very first sample.
    bool skips_first_sample_ = false;

private:
    int index_ = 0;
    LogicInput reset_;
    LogicInput clock_;
};

// "Step Counter2": as "Step Counter", but an edge on the very first sample
// does not count.
class ug_logic_counter2 : public ug_logic_counter {
public:
    static constexpr const char* kClassName = "ug_logic_counter2";
    static ug_base* CreateInstance() { return new ug_logic_counter2(); }
    ug_base* Create() override { return new ug_logic_counter2(); }
    const char* GetClassName() const override { return kClassName; }
    static constexpr auto Pins() { return CounterPins<ug_logic_counter2>(); }
    void ListPins(PinList& pins) override { ListPinTable(pins, Pins(), *this); }
    static constexpr ModuleTypeRecord kType{u"Step Counter2", NAME_STEP_COUNTER2, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    ug_logic_counter2() { skips_first_sample_ = true; }
};

// "Decade Counter": the step counter with ten outputs "B0" to "B9".
class ug_logic_decade : public ug_logic_counter {
public:
    static constexpr int kOutputs = 10;
    static constexpr const char* kClassName = "ug_logic_decade";
    static ug_base* CreateInstance() { return new ug_logic_decade(); }
    ug_base* Create() override { return new ug_logic_decade(); }
    const char* GetClassName() const override { return kClassName; }
    static constexpr auto Pins()
    {
        using M = ug_logic_decade;
        return JoinPins(
            std::array{logic_pins::LogicIn<M>(PN_CLOCK, u"Clock"), logic_pins::LogicIn<M>(PN_RESET, u"Reset")},
            logic_pins::BitOutputs<M, kOutputs>(PN_OUT));
    }
    void ListPins(PinList& pins) override { ListPinTable(pins, Pins(), *this); }
    static constexpr ModuleTypeRecord kType{u"Decade Counter", NAME_DECADE_COUNTER, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
};

// "Shift Register": on each rising Clock edge (whatever Reset does) the
// value shifts up one bit and takes the Input level as bit 0; ten outputs
// show bits 0 to 9. A rising Reset clears the value first.
class ug_logic_shift : public ug_module<ug_logic_shift, ug_logic_complex> {
public:
    enum Pin { PN_CLOCK, PN_INPUT, PN_RESET, PN_B0, PN_COUNT = PN_B0 + 10 };
    static constexpr int kBits = 10;
    static constexpr const char* kClassName = "ug_logic_shift";
    static constexpr auto Pins()
    {
        using M = ug_logic_shift;
        return JoinPins(
            std::array{logic_pins::LogicIn<M>(PN_CLOCK, u"Clock"), logic_pins::LogicIn<M>(PN_INPUT, u"Input"),
                       logic_pins::LogicIn<M>(PN_RESET, u"Reset")},
            logic_pins::BitOutputs<M, kBits>(PN_B0));
    }
    static constexpr ModuleTypeRecord kType{u"Shift Register", NAME_SHIFT_REGISTER, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void LogicStep() noexcept override;

private:
    // Unsigned: bits shifted past the top leave without overflow.
    uint32_t value_ = 0;
    LogicInput reset_;
    LogicInput input_;
    LogicInput clock_;
};

static_assert(PinTableIsValid(ug_logic_Bin_Count::Pins(), ug_logic_Bin_Count::PN_COUNT));
static_assert(PinTableIsValid(ug_logic_counter::Pins(), ug_logic_counter::PN_COUNT));
static_assert(PinTableIsValid(ug_logic_counter2::Pins(), ug_logic_counter::PN_COUNT));
static_assert(PinTableIsValid(ug_logic_decade::Pins(), ug_logic_counter::PN_OUT + ug_logic_decade::kOutputs));
static_assert(PinTableIsValid(ug_logic_shift::Pins(), ug_logic_shift::PN_COUNT));
