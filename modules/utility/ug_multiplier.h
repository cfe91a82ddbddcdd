/*
 * Multiplies two signals in their native units and registers the one class as two modules.
 */
#pragma once
#include "modules/utility/ug_math_base.h"
#include "registry/ModuleTypeRecord.h"

// "Ring Modulator" and "Level Adj": out = in1 * in2 (units of 10 V, so
// 5 V times 2 V gives 1 V).
class ug_multiplier : public ug_math_op<ug_multiplier> {
public:
    static constexpr const char* kClassName = "ug_multiplier";
    static constexpr auto Pins()
    {
        return BasePins<ug_multiplier>(
            IO_LINEAR_INPUT, IO_LINEAR_INPUT,
            u"The 2 inputs are Multiplied. Then 'normalised' eg 5V multiplied by 2 V = 1V, (5 * 2 ) / 10 ");
    }
    // Both records create the same class and differ just in name and group, so a change to the
    // pins or the formula affects both modules.
    static constexpr ModuleTypeRecord kRingModulatorType{u"Ring Modulator", NAME_RING_MODULATOR, GROUP_EFFECTS,
                                                         MI_STRUCTURE_VIEW, &CreateInstance};
    static constexpr ModuleTypeRecord kLevelAdjType{u"Level Adj", NAME_LEVEL_ADJ, GROUP_MODIFIERS, MI_STRUCTURE_VIEW,
                                                    &CreateInstance};

    static constexpr float Both(float in1, float in2) noexcept { return in1 * in2; }

    // With the rule on, a static zero at either input lets the base hold the result and count down
    // to sleep while the other input still streams.
    ug_multiplier() { zero_rule_ = true; }
};

static_assert(PinTableIsValid(ug_multiplier::Pins(), ug_multiplier::PN_COUNT));
