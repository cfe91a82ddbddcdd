/*
 * Supplies the difference formula to the two-input base, whose static-operand routines fall back
 * on the same Both.
 */
#pragma once
#include "modules/utility/ug_math_base.h"
#include "registry/ModuleTypeRecord.h"

// "Subtract": out = in1 - in2.
class ug_math_sub : public ug_math_op<ug_math_sub> {
public:
    static constexpr const char* kClassName = "ug_math_sub";
    static constexpr auto Pins()
    {
        return BasePins<ug_math_sub>(IO_AUDIO_NONLINEAR, IO_AUDIO_NONLINEAR, u"Input 2 is Subtracted from Input 1");
    }
    static constexpr ModuleTypeRecord kType{u"Subtract", NAME_SUBTRACT, GROUP_MATH, MI_STRUCTURE_VIEW, &CreateInstance};

    // A difference keeps its operands' unit, so no volt scale is needed: 0.8 - 0.3 is 0.5, or 5 V.
    static constexpr float Both(float in1, float in2) noexcept { return in1 - in2; }
};

static_assert(PinTableIsValid(ug_math_sub::Pins(), ug_math_sub::PN_COUNT));
