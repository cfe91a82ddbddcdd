/*
 * Describes the module entirely through compile-time data: a pin table, checked by the assertion
 * at the end, and a type record. The one behaviour it overrides is Open, which runs the base
 * class's Open first and then installs TrySleep as the process function.
 */
#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Thrasher": a test module with pins and no processing. Its outputs stay at
// 0 V and are never announced.
class UThrasher : public ug_module<UThrasher> {
public:
    // PN_COUNT must stay last: it equals the number of pins, here 4, and is passed to the table
    // check.
    enum Pin { PN_SIGNAL_IN, PN_FREQ, PN_RESONANCE, PN_TEST_POINTS, PN_COUNT };
    static constexpr const char* kClassName = "UThrasher";
    // Must remain constexpr, since the static_assert below calls it during compilation.
    static constexpr auto Pins()
    {
        using M = UThrasher;
        return std::array{
            ModulePin<M>{
                PN_SIGNAL_IN,
                {.name = u"Signal in", .datatype = DT_FSAMPLE, .default_text = u"0", .flags = IO_AUDIO_NONLINEAR}},
            ModulePin<M>{PN_FREQ,
                         {.name = u"Freq", .direction = DR_OUT, .datatype = DT_FSAMPLE, .flags = IO_AUDIO_NONLINEAR}},
            ModulePin<M>{
                PN_RESONANCE,
                {.name = u"Resonance", .direction = DR_OUT, .datatype = DT_FSAMPLE, .flags = IO_AUDIO_NONLINEAR}},
            ModulePin<M>{
                PN_TEST_POINTS,
                {.name = u"Number of test points", .datatype = DT_DOUBLE, .default_text = u"20", .flags = IO_MINIMISED},
                &M::test_points_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Thrasher", NAME_THRASHER, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;

private:
    // Bound to the "Number of test points" pin; the initial value agrees with that pin's default
    // text.
    double test_points_ = 20.0;
};

static_assert(PinTableIsValid(UThrasher::Pins(), UThrasher::PN_COUNT));
