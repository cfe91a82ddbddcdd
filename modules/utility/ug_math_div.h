#pragma once
#include <cfloat>
#include <cmath>

#include "modules/utility/ug_math_base.h"
#include "registry/ModuleTypeRecord.h"

// "Divide": out = in1 * 0.1 / in2, so volts divide by volts (8 V / 8 V is
// 1 V). A divisor of 0 V, or one too small to be a normal float, gives 0 V:
// no infinity or NaN enters the patch from a division by zero.
class ug_math_div : public ug_math_op<ug_math_div> {
public:
    static constexpr const char* kClassName = "ug_math_div";
    static constexpr auto Pins()
    {
        return BasePins<ug_math_div>(IO_LINEAR_INPUT, IO_AUDIO_NONLINEAR, u"Input 1 is Divided by Input 2");
    }
    static constexpr ModuleTypeRecord kType{u"Divide", NAME_DIVIDE, GROUP_MATH, MI_STRUCTURE_VIEW, &CreateInstance};

    static constexpr double kVoltScale = 0.1;
    static bool IsZeroDivisor(float in2) noexcept { return !(std::fabs(in2) >= FLT_MIN); }

    static float Both(float in1, float in2) noexcept
    {
        return IsZeroDivisor(in2) ? 0.0f : static_cast<float>(in1 * kVoltScale / in2);
    }
    // With a static divisor the factor 0.1 / in2 is rounded once.
    static float HoldSecond(float in2) noexcept
    {
        return IsZeroDivisor(in2) ? 0.0f : static_cast<float>(kVoltScale / in2);
    }
    static float WithSecond(float in1, float factor) noexcept { return factor * in1; }
    // With a static dividend in1 * 0.1 is rounded once.
    static float HoldFirst(float in1) noexcept { return static_cast<float>(in1 * kVoltScale); }
    static float WithFirst(float scaled, float in2) noexcept { return IsZeroDivisor(in2) ? 0.0f : scaled / in2; }
};

static_assert(PinTableIsValid(ug_math_div::Pins(), ug_math_div::PN_COUNT));
