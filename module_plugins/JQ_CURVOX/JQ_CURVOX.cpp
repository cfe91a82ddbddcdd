// JQ_CURVOX (legacy entry): Curvox, a parabolic soft saturator. Each sample
// is bent by x - x|x|/(4L), which reaches the limit L at |x| = 2L with slope
// 0 there and slope 1 at 0; beyond 2L the output is clipped to +-L. Sleeps
// while its input is static.
#include <cmath>

#include "vn_sdk/PinList.h"
#include "vn_sdk/legacy/VNModule_base.h"

using namespace vn::sdk;
using legacy::VNPin;

namespace {

class Module : public legacy::VNModule_base {
public:
    enum Pin { PN_INPUT, PN_LIMIT, PN_OUTPUT };
    static constexpr PinSpec kPins[] = {
        {"input", DR_IN, DT_FSAMPLE, "0"},
        {"limit", DR_IN, DT_FSAMPLE, "5"},
        {"output", DR_OUT, DT_FSAMPLE},
    };

    explicit Module(HostCallback callback) : VNModule_base(callback) { SetSubProcess<&Module::Process<false>>(); }

    bool GetModuleProperties(ModuleInfoRecord* record) override
    {
        record->name = "XW-JQ Curvox";
        record->unique_id = "XW-JQ Curvox";
        record->about =
            "Curvox: a parabolic soft saturator. The input is bent smoothly towards the limit, which "
            "it reaches at twice the limit, and is clipped beyond that; small signals pass "
            "almost unchanged.";
        return true;
    }

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&input_, &limit_pin_, &output_};
        return DescribePin(kPins, variables, index, p);
    }

    void OnPlugStateChange(VNPin*) override
    {
        VNPin* input = GetPin(PN_INPUT);
        int32_t state = input->status;
        if (state < ST_RUN && input->GetValue() == 0.0f) state = ST_STATIC;
        GetPin(PN_OUTPUT)->TransmitStatusChange(SampleClock(), state);
        if (state == ST_RUN) {
            SetSubProcess<&Module::Process<false>>();
        } else {
            countdown_ = BlockSize();
            SetSubProcess<&Module::Process<true>>();
        }
    }

private:
    // The limit is read once per stretch, at its start.
    void TakeLimit(float limit)
    {
        if (has_limit_ && limit == limit_) return;
        has_limit_ = true;
        limit_ = limit;
        twice_ = 2.0f * limit;
        four_ = 4.0f * limit;
        inverse_four_ = 1.0f / four_;
    }

    template <bool kCountdown>
    int32_t Process(int32_t offset, int32_t frames)
    {
        TakeLimit(limit_pin_[offset]);
        const float* in = input_ + offset;
        float* out = output_ + offset;
        if (limit_ == 0.0f) {
            // Nothing passes a limit of 0 (and 0 * 1/(4L) would be NaN).
            for (int32_t i = 0; i < frames; ++i) out[i] = 0.0f;
        } else if (std::isfinite(inverse_four_)) {
            Bend(in, out, frames, [this](float a, float x) { return (1.0f - a * inverse_four_) * x; });
        } else {
            // A limit so small that 1/(4L) overflows: divide instead.
            Bend(in, out, frames, [this](float a, float x) { return x - x * a / four_; });
        }
        if constexpr (kCountdown) {
            countdown_ -= frames;
            if (countdown_ <= 0) Sleep();  // only with no event queued
        }
        return 0;
    }

    template <class Curve>
    void Bend(const float* in, float* out, int32_t frames, Curve curve) const
    {
        for (int32_t i = 0; i < frames; ++i) {
            const float x = in[i];
            const float a = x > 0.0f ? x : -x;
            if (a > twice_)
                out[i] = x > 0.0f ? limit_ : -limit_;
            else
                out[i] = curve(a, x);
        }
    }

    float* input_ = nullptr;
    float* limit_pin_ = nullptr;
    float* output_ = nullptr;
    bool has_limit_ = false;
    float limit_ = 0.0f;
    float twice_ = 0.0f;
    float four_ = 0.0f;
    float inverse_four_ = 0.0f;
    int32_t countdown_ = 0;
};

}  // namespace

VN_SDK_LEGACY_EXPORT(Module)
