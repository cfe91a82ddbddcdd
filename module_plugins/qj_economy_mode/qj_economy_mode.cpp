// qj_economy_mode: passes a control signal through in one of four update
// modes, so that the modules behind it can save work: every sample, once
// per stretch with state reports, once per stretch as a stream, or only at
// the input's state changes.
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

enum Mode { kStep, kRealtime, kBlockStatus, kBlockStream };
// Compares unequal to any signal: the next value counts as a change.
constexpr float kNoValue = -1.0e18f;

class Module : public VNModule_base {
public:
    enum Pin { PN_SIGNAL_IN, PN_SIGNAL_OUT, PN_MODE };
    static constexpr PinSpec kPins[] = {
        {"Signal_In", DR_IN, DT_FSAMPLE},
        {"Signal_Out", DR_OUT, DT_FSAMPLE},
        {"Mode", DR_IN, DT_ENUM, "1", "Step,Realtime,Block/Status,Block/Stream"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&in_, &out_, &mode_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        block_size_ = BlockSize();
        per_sample_ = false;
        static_input_ = 0.0f;
        last_ = kNoValue;
        SetSubProcess<&Module::Process>();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        if (pin->index == PN_SIGNAL_IN) {
            last_ = kNoValue;
            static_input_ = pin->GetValue();
            input_streaming_ = pin->status == ST_RUN;
        } else if (pin->index == PN_MODE) {
            last_ = kNoValue;
        }
        per_sample_ = false;
        if (input_streaming_ && (mode_ == kBlockStream || mode_ == kRealtime)) {
            per_sample_ = mode_ == kRealtime;
            GetPin(PN_SIGNAL_OUT)->TransmitStatusChange(SampleClock(), ST_RUN);
        }
        countdown_on_ = !input_streaming_;
        countdown_ = block_size_;
    }

private:
    int32_t Process(int32_t offset, int32_t frames)
    {
        if (countdown_on_) {
            countdown_ -= frames;
            if (countdown_ <= 0) Sleep();  // this block is still written
        }
        if (per_sample_) {
            for (int32_t i = offset; i < offset + frames; ++i) out_[i] = in_[i];
            return 0;
        }
        const bool stream = mode_ == kBlockStream && input_streaming_;
        const float v = !stream && mode_ == kStep ? static_input_ : in_[offset];
        if (!stream && v != last_) {
            last_ = v;
            GetPin(PN_SIGNAL_OUT)->TransmitStatusChange(SampleClock(), ST_STATIC);
        }
        for (int32_t i = offset; i < offset + frames; ++i) out_[i] = v;
        return 0;
    }

    float* in_ = nullptr;
    float* out_ = nullptr;
    int16_t mode_ = kRealtime;

    float last_ = kNoValue;      // the last value written
    float static_input_ = 0.0f;  // the input at its last state report
    bool input_streaming_ = false;
    bool per_sample_ = false;
    bool countdown_on_ = false;
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Economy_Mode",
    .unique_id = "Option_Signal_Conversion_Economy_Mode_QJ2005",
    .about = "Economy mode: passes a modulation signal on in one of four update modes, for modules that "
             "have no economy setting of their own. Realtime passes every sample; Block/Status takes the "
             "first sample of each block and announces each new value, so the modules behind can rest "
             "between changes; Block/Stream takes one sample per block as a stream; Step holds the value "
             "the input had at its last change of state.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
