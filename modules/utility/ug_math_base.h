#pragma once
#include <cstdint>

#include "engine/ModulePins.h"
#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "modules/utility/SampleMap.h"

// Base of the two-input arithmetic modules. Chooses, from the stream states
// of its inputs, a routine for both streaming, one of them static, or a
// held result when the output is constant. Values are in units of 10 V.
class ug_math_base : public ug_base {
public:
    enum Pin { PN_IN1, PN_IN2, PN_OUT, PN_COUNT };
    // The pins of a member: the inputs' flags and the hint on the first
    // input are the member's.
    template <class M>
    static constexpr auto BasePins(uint32_t in1_flags, uint32_t in2_flags, const char16_t* hint)
    {
        return std::array{
            AudioIn<M>(PN_IN1, u"Input 1", &ug_math_base::in1_, u"8", in1_flags, hint),
            AudioIn<M>(PN_IN2, u"Input 2", &ug_math_base::in2_, u"8", in2_flags),
            AudioOut<M>(PN_OUT, u"Output", &ug_math_base::out_),
        };
    }

    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    bool RequiresPolyphony() const override;

    // Routines over (buffer offset, count); audio thread.
    virtual void ProcessBothStreaming(int offset, int count) noexcept = 0;
    virtual void ProcessSecondStatic(int offset, int count) noexcept = 0;
    virtual void ProcessFirstStatic(int offset, int count) noexcept = 0;

protected:
    void ProcessStatic(int offset, int count) noexcept;
    void ProcessHold(int offset, int count) noexcept;

    float* in1_ = nullptr;
    float* in2_ = nullptr;
    float* out_ = nullptr;
    bool zero_rule_ = false;  // a constant zero input makes the product constant
    float held_ = 0.0f;
};

// A member of the family given by its operation. M supplies
//   static float Both(float in1, float in2);   // the formula per sample
// and, where a static operand is prepared differently (once per call),
//   static float HoldSecond(float in2);  static float WithSecond(float in1, float held);
//   static float HoldFirst(float in1);   static float WithFirst(float held, float in2);
// which default to holding the operand as it is and applying Both.
template <class M>
class ug_math_op : public ug_module<M, ug_math_base> {
public:
    ug_math_op() { this->flags |= UGF_READS_INPUT_IN_CALL; }

    static constexpr float HoldSecond(float in2) noexcept { return in2; }
    static constexpr float WithSecond(float in1, float held) noexcept { return M::Both(in1, held); }
    static constexpr float HoldFirst(float in1) noexcept { return in1; }
    static constexpr float WithFirst(float held, float in2) noexcept { return M::Both(held, in2); }

    void ProcessBothStreaming(int offset, int count) noexcept override
    {
        MapSamples(
            this->out_ + offset, count, [](float a, float b) { return M::Both(a, b); }, this->in1_ + offset,
            this->in2_ + offset);
    }
    void ProcessSecondStatic(int offset, int count) noexcept override
    {
        const float held = M::HoldSecond(this->in2_[offset]);
        MapSamples(
            this->out_ + offset, count, [held](float a) { return M::WithSecond(a, held); }, this->in1_ + offset);
    }
    void ProcessFirstStatic(int offset, int count) noexcept override
    {
        const float held = M::HoldFirst(this->in1_[offset]);
        MapSamples(
            this->out_ + offset, count, [held](float b) { return M::WithFirst(held, b); }, this->in2_ + offset);
    }
};
