#pragma once
#include "modules/utility/ug_math_base.h"
#include "registry/ModuleTypeRecord.h"

// "Multiply": out = in1 * 10 * in2, so volts multiply to volts (5 V by 2 V
// is 10 V). A constant zero on either input makes the output constant.
class ug_math_mult : public ug_math_op<ug_math_mult> {
public:
    static constexpr const char* kClassName = "ug_math_mult";
    static constexpr auto Pins()
    {
        return BasePins<ug_math_mult>(IO_LINEAR_INPUT, IO_AUDIO_NONLINEAR, u"The 2 inputs are Multiplied");
    }
    static constexpr ModuleTypeRecord kType{u"Multiply", NAME_MULTIPLY, GROUP_MATH, MI_STRUCTURE_VIEW, &CreateInstance};

    static constexpr float kVoltScale = 10.0f;
    static constexpr float Both(float in1, float in2) noexcept { return in1 * kVoltScale * in2; }
    // A static operand multiplies the streaming one already scaled.
    static constexpr float WithSecond(float in1, float held) noexcept { return held * (in1 * kVoltScale); }
    static constexpr float WithFirst(float held, float in2) noexcept { return held * (in2 * kVoltScale); }

    ug_math_mult() { zero_rule_ = true; }
};

static_assert(PinTableIsValid(ug_math_mult::Pins(), ug_math_mult::PN_COUNT));
