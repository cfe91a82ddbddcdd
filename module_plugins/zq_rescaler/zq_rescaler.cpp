// zq_rescaler: maps a signal linearly from one voltage range onto another,
// and sleeps while its input is static.
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// The range pins are in volts; samples are 1.0 = 10 V.
constexpr float kVoltsToSample = 0.1f;

// Switches between two forms of Process: one that runs on while the input streams, and one that
// counts down a block and then sleeps. OnPlugStateChange picks the form from the input's state,
// and static_process_ records which one is set.
class Module : public VNModule_base {
public:
    enum Pin { PN_INPUT, PN_OUTPUT, PN_IN_LOW, PN_IN_HIGH, PN_OUT_LOW, PN_OUT_HIGH };
    static constexpr PinSpec kPins[] = {
        {"Input", DR_IN, DT_FSAMPLE, "0"}, {"Output", DR_OUT, DT_FSAMPLE, "0"}, {"In Low", DR_IN, DT_FLOAT, "-5"},
        {"In High", DR_IN, DT_FLOAT, "5"}, {"Out Low", DR_IN, DT_FLOAT, "0"},   {"Out High", DR_IN, DT_FLOAT, "10"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // Must keep the order of Pin and kPins, as the index links all three.
        void* const variables[] = {&input_, &output_, &in_low_, &in_high_, &out_low_, &out_high_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        SetSubProcess<&Module::Process<false>>();
        // Changed together with the sub-process wherever that is set; a stale value would make a
        // range change take the wrong branch.
        static_process_ = false;
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        const int32_t state = GetPin(PN_INPUT)->status;
        // The output takes over the input's state first, whichever pin changed.
        GetPin(PN_OUTPUT)->TransmitStatusChange(SampleClock(), state);
        if (pin->index == PN_INPUT || pin->index == PN_OUTPUT) {
            if (state == ST_RUN) {
                SetSubProcess<&Module::Process<false>>();
                static_process_ = false;
            } else {
                GoStatic();
            }
        } else if (static_process_) {
            // A new range while the input streams needs nothing: the next
            // call uses it.
            GetPin(PN_OUTPUT)->TransmitStatusChange(SampleClock(), ST_STATIC);
            // The settled output still holds values of the old range, so one more block is worked
            // out before sleeping again.
            GoStatic();
        }
    }

private:
    void GoStatic()
    {
        // Starts over at each call, so a change during the countdown still gets a full block.
        countdown_ = BlockSize();
        SetSubProcess<&Module::Process<true>>();
        static_process_ = true;
    }

    // kCountdown: the input is static; one more block, then sleep.
    template <bool kCountdown>
    int32_t Process(int32_t offset, int32_t frames)
    {
        // A ratio of volts to volts, so it needs no conversion to samples. Equal input limits give
        // 0 instead of a division by zero, which leaves only b in the sum below.
        const float scale = in_high_ == in_low_ ? 0.0f : (out_high_ - out_low_) / (in_high_ - in_low_);
        const float a = in_low_ * kVoltsToSample;
        const float b = out_low_ * kVoltsToSample;
        const float* in = input_ + offset;
        float* out = output_ + offset;
        // With the default ranges scale is 1, a is -0.5 and b is 0, so 0.2 (2 V) gives 0.7 (7 V).
        // Inputs outside the range are not clamped: 0.8 gives 1.3.
        for (int32_t i = 0; i < frames; ++i) out[i] = (in[i] - a) * scale + b;
        if constexpr (kCountdown) {
            // A call may cover only part of a block, so frames are counted: with a block of 96,
            // calls of 64 and 32 leave 32 and then 0.
            countdown_ -= frames;
            if (countdown_ <= 0) Sleep();
        }
        return 0;
    }

    float* input_ = nullptr;
    float* output_ = nullptr;
    float in_low_ = -5.0f;
    float in_high_ = 5.0f;
    float out_low_ = 0.0f;
    float out_high_ = 10.0f;
    int32_t countdown_ = 0;
    bool static_process_ = false;
};

const ModuleType kTypes[] = {{
    .name = "zq:Rescaler2",
    .unique_id = "Bramwick Rescaler v2.0",
    .about = "Rescaler: maps its input linearly from the range In Low to In High onto the range Out Low "
             "to Out High (volts). For example In -5 V to 5 V and Out 0 V to 10 V turn a bipolar "
             "modulation into a unipolar one: -5 V gives 0 V, 0 V gives 5 V and 5 V gives 10 V. "
             "Equal In Low and In High give Out Low for every input.",
    .make_processing = &MakeProcessingPart<Module>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
