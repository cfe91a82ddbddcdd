/*
 * Rounds each sample up or down to a whole volt. The shared template maps M::Round over the block,
 * so a derived class supplies just its formula, bound at compile time without a virtual call per
 * sample. Samples are in units of 10 V, hence the scaling to volts and back.
 */
#pragma once
#include <cmath>

#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "modules/utility/SampleMap.h"
#include "registry/ModuleTypeRecord.h"

// "Ceil" and "Floor": round a signal to whole volts. A value within 6e-7 V
// beyond a whole volt, in the rounding's direction, counts as that volt.
template <class M>
class ug_math_rounding : public ug_module<M, ug_generic_1_1> {
public:
    static constexpr auto Pins() { return ug_generic_1_1::BasePins<M>(); }

    static constexpr double kVolts = 10.0;
    static constexpr float kToSignal = 0.1f;
    static constexpr double kTolerance = 6.0e-7;  // volts

    void SubProcess(int offset, int count) noexcept override
    {
        MapSamples(
            this->output_ + offset, count, [](float x) { return M::Round(x); }, this->input_ + offset);
    }
};

class ug_math_ceil : public ug_math_rounding<ug_math_ceil> {
public:
    static constexpr const char* kClassName = "ug_math_ceil";
    static constexpr ModuleTypeRecord kType{u"Ceil", NAME_CEIL, GROUP_MATH, MI_STRUCTURE_VIEW, &CreateInstance};

    // The tolerance absorbs float error: 0.3f is about 3.0000001 V, and without the subtraction it
    // would become 4 V instead of 3 V.
    static float Round(float x) noexcept { return static_cast<float>(std::ceil(x * kVolts - kTolerance) * kToSignal); }
};

class ug_math_floor : public ug_math_rounding<ug_math_floor> {
public:
    static constexpr const char* kClassName = "ug_math_floor";
    static constexpr ModuleTypeRecord kType{u"Floor", NAME_FLOOR, GROUP_MATH, MI_STRUCTURE_VIEW, &CreateInstance};

    // Here the tolerance is added: 0.7f is about 6.9999999 V and would otherwise drop to 6 V.
    static float Round(float x) noexcept { return static_cast<float>(std::floor(x * kVolts + kTolerance) * kToSignal); }
};

static_assert(PinTableIsValid(ug_math_ceil::Pins(), ug_math_ceil::PN_COUNT));
static_assert(PinTableIsValid(ug_math_floor::Pins(), ug_math_floor::PN_COUNT));
