// yq_sleeper: passes its input through unchanged, but takes the output's
// stream state from Wake: while Wake is quiet the output is a one-off
// change, one block is copied and the module sleeps, so that the chain
// behind it can sleep too.
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// The SDK version this module was published with.
constexpr int32_t kPublishedSdkVersion = 2100;

class Module : public VNModule_base {
public:
    enum Pin { PN_INPUT, PN_WAKE, PN_OUTPUT };
    static constexpr PinSpec kPins[] = {
        {"Input", DR_IN, DT_FSAMPLE, "0"},
        {"Wake", DR_IN, DT_FSAMPLE, "0"},
        {"Output", DR_OUT, DT_FSAMPLE},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&input_, &wake_, &output_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        SetSubProcess<&Module::Copy<false>>();
    }

    void OnPlugStateChange(VNPin*) override
    {
        VNPin* wake = GetPin(PN_WAKE);
        const int32_t state = wake->status == ST_RUN || wake->GetValue() != 0.0f ? ST_RUN : ST_STATIC;
        GetPin(PN_OUTPUT)->TransmitStatusChange(SampleClock(), state);
        if (state == ST_RUN) {
            SetSubProcess<&Module::Copy<false>>();
        } else {
            countdown_ = BlockSize();
            SetSubProcess<&Module::Copy<true>>();
        }
    }

private:
    // kCountdown: Wake is quiet; one more block, then sleep.
    template <bool kCountdown>
    int32_t Copy(int32_t offset, int32_t frames)
    {
        const float* in = input_ + offset;
        float* out = output_ + offset;
        for (int32_t i = 0; i < frames; ++i) out[i] = in[i];
        if constexpr (kCountdown) {
            countdown_ -= frames;
            if (countdown_ <= 0) Sleep();
        }
        return 0;
    }

    float* input_ = nullptr;
    float* wake_ = nullptr;
    float* output_ = nullptr;
    int32_t countdown_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "Sleeper",
    .unique_id = "YQ_Sleeper",
    .about = "Sleeper: copies Input to Output unchanged. While Wake is 0 V and not streaming, the output "
             "is announced as settled, one block is copied and the module sleeps, so the modules behind "
             "it may sleep too; a streaming or non-zero Wake keeps the output streaming.",
    .sdk_version = kPublishedSdkVersion,
    .make_processing = &MakeProcessingPart<Module>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
