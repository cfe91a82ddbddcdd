#pragma once
#include <cmath>

#include "modules/utility/ug_math_base.h"
#include "registry/ModuleTypeRecord.h"

// "Quantiser": rounds its input to the nearest multiple of the step size,
// halves upwards. A step of 1e-9 (units of 10 V) or less, or a NaN step,
// counts as 1e-9.
class ug_quantiser : public ug_math_op<ug_quantiser> {
public:
    static constexpr const char* kClassName = "ug_quantiser";
    static constexpr auto Pins()
    {
        using M = ug_quantiser;
        return std::array{
            AudioIn<M>(PN_IN1, u"Signal In", &M::in1_, u"0", IO_AUDIO_NONLINEAR),
            AudioIn<M>(PN_IN2, u"Step Size", &M::in2_, u"1", IO_AUDIO_NONLINEAR, u"Quantisation step size in Volts"),
            ModulePin<M>{PN_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &M::out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Quantiser", NAME_QUANTISER, GROUP_MODIFIERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    static constexpr float kSmallestStep = 1e-9f;
    static constexpr float HoldSecond(float step) noexcept { return step > kSmallestStep ? step : kSmallestStep; }
    static float WithSecond(float in, float step) noexcept
    {
        const float q = (in + 0.5f * step) / step;
        return step * std::floor(q);
    }
    static float Both(float in, float step) noexcept { return WithSecond(in, HoldSecond(step)); }
};

static_assert(PinTableIsValid(ug_quantiser::Pins(), ug_quantiser::PN_COUNT));
