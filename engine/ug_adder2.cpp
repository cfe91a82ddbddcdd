/*
 * Sums the inputs with a routine picked anew at each stream state change, which keeps state checks
 * out of the per-sample loops. OnPlugStateChange sorts the inputs into streaming_ and
 * constant_sum_, and the process routines read these. Open sizes streaming_ from the plug count,
 * so inputs have to be added before it; the list does not grow later.
 */
#include "engine/ug_adder2.h"

#include <algorithm>

#include "engine/static_countdown.h"

void ug_adder2::AddInput(UPlug* source)
{
    UPlug* first = GetPlug(PN_IN);
    UPlug* target = first;
    // Each further source gets a plug of its own, because the sum is taken plug by plug.
    if (first->HasConnectors()) {
        target = new UPlug(this, first->direction, first->datatype);
        target->flags = first->flags & ~PF_OWNS_STORAGE;
        target->CreateBuffer();
        AddPlug(target);
    }
    ConnectPlugs(source, target);
}

void ug_adder2::Open()
{
    ug_base::Open();
    streaming_.assign(static_cast<size_t>(std::max(GetPlugCount() - PN_IN, 0)), nullptr);
}

void ug_adder2::OnPlugStateChange(uint32_t time, Connector* /*from*/, int /*state*/) noexcept
{
    // Rebuilt from nothing, so no rounding error builds up over many changes. Static inputs of
    // 0.25 and 0.5 beside one running input give constant_sum_ 0.75 and last_streaming_ 0.
    last_streaming_ = -1;
    constant_sum_ = 0.0f;
    for (int i = GetPlugCount() - 1; i >= PN_IN; --i) {
        UPlug* p = plugs[static_cast<size_t>(i)];
        if (p->stream_state == ST_RUN && p->GetSamplePointer() &&
            last_streaming_ + 1 < static_cast<int>(streaming_.size())) {
            streaming_[static_cast<size_t>(++last_streaming_)] = p->GetSamplePointer();
        } else {
            constant_sum_ += p->GetSampleValue();
        }
    }
    int state;
    if (last_streaming_ < 0) {
        // Restarts the countdown so that Hold fills a whole block with the new constant before the
        // module sleeps.
        ResetStaticCount();
        SetProcessFunction(&ug_adder2::Hold);
        state = ST_STATIC;
    } else {
        if (constant_sum_ == 0.0f)
            SetProcessFunction(&ug_adder2::PlainSum);
        else
            SetProcessFunction(&ug_adder2::SumWithConstant);
        state = ST_RUN;
    }
    if (UPlug* out = PlugAt(PN_OUT)) out->TransmitState(time, state);
}

void ug_adder2::Hold(int offset, int count) noexcept
{
    std::fill_n(output_ + offset, count, constant_sum_);
    CountDownToSleep(*this, count);
}

void ug_adder2::PlainSum(int offset, int count) noexcept
{
    float* out = output_ + offset;
    const float* first = streaming_[0] + offset;
    // Copying the first input overwrites the old output, so no clearing is needed; the loop below
    // therefore stops at 1.
    std::copy_n(first, count, out);
    for (int s = last_streaming_; s >= 1; --s) {
        const float* in = streaming_[static_cast<size_t>(s)] + offset;
        for (int i = 0; i < count; ++i) out[i] += in[i];
    }
}

void ug_adder2::SumWithConstant(int offset, int count) noexcept
{
    float* out = output_ + offset;
    const float* first = streaming_[0] + offset;
    const float c = constant_sum_;
    for (int i = 0; i < count; ++i) out[i] = c + first[i];
    for (int s = last_streaming_; s >= 1; --s) {
        const float* in = streaming_[static_cast<size_t>(s)] + offset;
        for (int i = 0; i < count; ++i) out[i] += in[i];
    }
}
