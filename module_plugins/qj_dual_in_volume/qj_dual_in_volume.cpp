// qj_dual_in_volume: scales two signals by one level, linearly or by the
// square of the level, optionally swapping the outputs. An output is
// announced as streaming only while it can change, so that silent or
// constant paths let the chain sleep.
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Multiplies two audio inputs by one shared level and writes each product to its own output or,
// when swapped, to the other one. The decisions are made on pin changes: these record which inputs
// stream, choose the Process instance for the volume mode, report the state of both outputs and
// restart a one-block countdown. Process then runs the simplest loop that fits the level, and lets
// the module sleep once both outputs are static and the countdown has run out.
enum Swap { kInline, kSwap };
enum VolumeMode { kLinear, kAnalogue };

class Module : public VNModule_base {
public:
    enum Pin { PN_AUDIO_A, PN_AUDIO_B, PN_LEVEL, PN_OUT_A, PN_OUT_B, PN_SWAP, PN_VOLUME_MODE };
    static constexpr PinSpec kPins[] = {
        {"Audio_A", DR_IN, DT_FSAMPLE, "0", nullptr, IO_LINEAR_INPUT},
        {"Audio_B", DR_IN, DT_FSAMPLE, "0", nullptr, IO_LINEAR_INPUT},
        {"Level:(10=100%)", DR_IN, DT_FSAMPLE, "10.00"},
        {"Out_A", DR_OUT, DT_FSAMPLE},
        {"Out_B", DR_OUT, DT_FSAMPLE},
        {"Swap Outputs", DR_IN, DT_ENUM, "0", "Inline,Swap"},
        {"Volume Mode", DR_IN, DT_ENUM, "0", "Linear,Analogue"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // Same order as the Pin enum and kPins, because one pin index selects the entry in both
        // tables.
        void* const variables[] = {&audio_a_, &audio_b_, &level_, &out_a_, &out_b_, &swap_, &volume_mode_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        block_size_ = BlockSize();
        SetSubProcess<&Module::Process<kLinear>>();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        const bool streaming = pin->status == ST_RUN;
        switch (pin->index) {
        case PN_AUDIO_A:
            a_.Take(streaming, pin->GetValue());
            break;
        case PN_AUDIO_B:
            b_.Take(streaming, pin->GetValue());
            break;
        case PN_LEVEL:
            level_in_.Take(streaming, pin->GetValue());
            // The streaming test is needed because Take stores 1.0 for a streaming level too. At a
            // static 1.0 both volume modes give a gain of 1, so Process can copy without
            // multiplying.
            level_is_one_ = !streaming && level_in_.value == 1.0f;
            break;
        case PN_VOLUME_MODE:
            // The mode is fixed in the chosen instance, so the sample loops never test it.
            if (volume_mode_ == kAnalogue)
                SetSubProcess<&Module::Process<kAnalogue>>();
            else
                SetSubProcess<&Module::Process<kLinear>>();
            break;
        default:
            break;
        }
        // Both states are worked out again on any pin's change, since the level affects both
        // outputs and the swap decides which pin gets which state.
        const int32_t state_a = OutputState(a_);
        const int32_t state_b = OutputState(b_);
        const bool swapped = swap_ == kSwap;
        GetPin(swapped ? PN_OUT_B : PN_OUT_A)->TransmitStatusChange(SampleClock(), state_a);
        GetPin(swapped ? PN_OUT_A : PN_OUT_B)->TransmitStatusChange(SampleClock(), state_b);
        countdown_on_ = state_a != ST_RUN && state_b != ST_RUN;
        // A whole block is still written after the last change, so constant outputs fill their
        // buffers before the module sleeps. With a block of 96 frames and calls of 32, the third
        // call sleeps.
        countdown_ = block_size_;
    }

private:
    // An input's stream flag and its value when it last became static
    // (1.0 while it streams).
    struct Input {
        bool streaming = false;
        float value = 1.0f;
        void Take(bool streams, float current)
        {
            streaming = streams;
            value = streams ? 1.0f : current;
        }
    };

    int32_t OutputState(const Input& in) const
    {
        // A streaming input counts as 1.0 here, so its last static value cannot silence the
        // product: streaming audio with a static level of 0 is static, with 0.5 it runs. Two
        // static inputs give a static output whatever their product.
        return in.value * level_in_.value != 0.0f && (in.streaming || level_in_.streaming) ? ST_RUN : ST_STATIC;
    }

    template <VolumeMode kMode>
    static float Gain(float level)
    {
        // A level of 0.5 gives 0.5 linear and 0.25 analogue; -0.5 inverts the signal in linear
        // mode but gives +0.25 in analogue.
        return kMode == kAnalogue ? level * level : level;
    }

    template <VolumeMode kMode>
    int32_t Process(int32_t offset, int32_t frames)
    {
        if (countdown_on_) {
            countdown_ -= frames;
            if (countdown_ <= 0) Sleep();  // this block is still computed
        }
        const bool swapped = swap_ == kSwap;
        float* to_a = swapped ? out_b_ : out_a_;
        float* to_b = swapped ? out_a_ : out_b_;
        if (level_in_.streaming) {
            for (int32_t i = offset; i < offset + frames; ++i) {
                const float g = Gain<kMode>(level_[i]);
                to_a[i] = g * audio_a_[i];
                to_b[i] = g * audio_b_[i];
            }
        } else if (level_is_one_) {
            for (int32_t i = offset; i < offset + frames; ++i) {
                to_a[i] = audio_a_[i];
                to_b[i] = audio_b_[i];
            }
        } else {
            // A static level holds one value, so a single read at the first frame serves the whole
            // call.
            const float g = Gain<kMode>(level_[offset]);
            for (int32_t i = offset; i < offset + frames; ++i) {
                to_a[i] = g * audio_a_[i];
                to_b[i] = g * audio_b_[i];
            }
        }
        return 0;
    }

    float* audio_a_ = nullptr;
    float* audio_b_ = nullptr;
    float* level_ = nullptr;
    float* out_a_ = nullptr;
    float* out_b_ = nullptr;
    int16_t swap_ = kInline;
    int16_t volume_mode_ = kLinear;

    Input a_, b_, level_in_;
    bool level_is_one_ = false;
    bool countdown_on_ = false;
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Dual_In_Volume",
    .unique_id = "ST_Lev_Adj_QJ2003",
    .about = "Dual-input level: scales two signals, a stereo pair or two separate ones, by one level "
             "(10 V is 100 %). Volume Mode Linear follows the level directly (a negative level inverts); "
             "Analogue uses its square, for a fader-like feel. Swap Outputs exchanges the outputs. An "
             "output streams only while it can change, so silent paths let the patch sleep.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
