#pragma once
#include <cstdint>

#include "engine/ug_base.h"

// Base of the two-input arithmetic modules. Chooses, from the stream states
// of its inputs, a routine for both streaming, one of them static, or a
// held result when the output is constant. Values are in units of 10 V.
class ug_math_base : public ug_base {
public:
    enum Pin { PN_IN1 = 0, PN_IN2 = 1, PN_OUT = 2 };

    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;
    bool RequiresPolyphony() const override;

    // Routines over (buffer offset, count); audio thread.
    virtual void ProcessBothStreaming(int offset, int count) = 0;
    virtual void ProcessSecondStatic(int offset, int count) = 0;
    virtual void ProcessFirstStatic(int offset, int count) = 0;

protected:
    // The pins of a member: names and hint from the member, buffers here.
    void ListMathPins(PinList& pins, int in1_flags, int in2_flags, const char16_t* hint);
    void ProcessStatic(int offset, int count);
    void ProcessHold(int offset, int count);

    float* in1_ = nullptr;
    float* in2_ = nullptr;
    float* out_ = nullptr;
    bool zero_rule_ = false;  // a constant zero input makes the product constant
    float held_ = 0.0f;
};
