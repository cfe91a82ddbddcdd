// qj_pitch_volt_to_time: the period in seconds of a pitch (1 V per octave,
// 5 V = 440 Hz), for example to tune a delay to a note. Four update modes
// trade accuracy against load: every sample, once per stretch with state
// reports, once per stretch as a stream, or only at the input's state
// changes.
#include <array>
#include <cmath>
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

constexpr int kSteps = 512;   // table steps per volt
constexpr int kOctaves = 61;  // -30 V to +30 V
constexpr float kLowestVolts = -30.0f;
// 512 steps per volt from -30 V; the input is held to -30 V up to just
// below 31 V (NaN gives -30 V), where the tables end.
constexpr float kStepsPerSample = static_cast<float>(kSteps * 10);
const float kHighestStep = std::nextafter(static_cast<float>(kSteps * kOctaves), 0.0f);

struct Point {
    float value = 0.0f;
    float diff = 0.0f;
};

// e[k] = 2^(k/512) with the step to the next, and 137.5 * 2^j (a tenth of
// the pitch at each octave: the output is seconds / 10).
struct Tables {
    std::array<Point, kSteps> fraction;
    std::array<float, kOctaves> power;
};

Tables BuildTables()
{
    Tables t;
    for (int k = 0; k < kSteps; ++k) {
        const float e = static_cast<float>(std::exp2(static_cast<double>(k) / kSteps));
        const float next = static_cast<float>(std::exp2(static_cast<double>(k + 1) / kSteps));
        t.fraction[k] = {e, next - e};
    }
    for (int j = 0; j < kOctaves; ++j) t.power[j] = std::ldexp(137.5f, j + static_cast<int>(kLowestVolts));
    return t;
}

// Built once, by whichever instance opens first (a function-local static:
// instances opening on two threads at once wait for the one build).
const Tables& SharedTables()
{
    static const Tables tables = BuildTables();
    return tables;
}

enum Mode { kStep, kRealtime, kBlockStatus, kBlockStream };
// Compares unequal to any input: the next conversion counts as a change.
constexpr float kNoInput = -10000.0f;

class Module : public VNModule_base {
public:
    enum Pin { PN_PITCH, PN_TIME, PN_MODE };
    static constexpr PinSpec kPins[] = {
        {"Pitch: (+/-30)", DR_IN, DT_FSAMPLE},
        {"Time(s)", DR_OUT, DT_FSAMPLE},
        {"Mode", DR_IN, DT_ENUM, "1", "Step,Realtime,Block/Status,Block/Stream"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&pitch_, &time_, &mode_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        block_size_ = BlockSize();
        per_sample_ = false;
        tables_ = &SharedTables();
        SetSubProcess<&Module::Process>();
        last_ = kNoInput;
        static_input_ = 0.0f;
        input_streaming_ = false;
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        if (pin->index == PN_PITCH) {
            input_streaming_ = pin->status == ST_RUN;
            last_ = kNoInput;
            static_input_ = pin->GetValue();
        } else if (pin->index == PN_MODE) {
            last_ = kNoInput;
        }
        per_sample_ = false;
        if (input_streaming_ && (mode_ == kBlockStream || mode_ == kRealtime)) {
            per_sample_ = mode_ == kRealtime;
            GetPin(PN_TIME)->TransmitStatusChange(SampleClock(), ST_RUN);
        }
        countdown_on_ = !input_streaming_;
        countdown_ = block_size_;
    }

private:
    float Convert(float p) const
    {
        float x = (3.0f + p) * kStepsPerSample;
        x = x > 0.0f ? (x < kHighestStep ? x : kHighestStep) : 0.0f;
        const int32_t g = static_cast<int32_t>(x);
        const float f = x - static_cast<float>(g);
        const Point& e = tables_->fraction[g & (kSteps - 1)];
        return 1.0f / ((f * e.diff + e.value) * tables_->power[g >> 9]);
    }

    int32_t Process(int32_t offset, int32_t frames)
    {
        if (per_sample_) {
            for (int32_t i = offset; i < offset + frames; ++i) time_[i] = Convert(pitch_[i]);
        } else {
            const bool stream = mode_ == kBlockStream && input_streaming_;
            const float v = !stream && mode_ == kStep ? static_input_ : pitch_[offset];
            if (!stream && v != last_) {
                last_ = v;
                GetPin(PN_TIME)->TransmitStatusChange(SampleClock(), ST_STATIC);
            }
            const float y = Convert(v);
            for (int32_t i = offset; i < offset + frames; ++i) time_[i] = y;
        }
        if (countdown_on_) {
            countdown_ -= frames;
            if (countdown_ <= 0) Sleep();
        }
        return 0;
    }

    float* pitch_ = nullptr;
    float* time_ = nullptr;
    int16_t mode_ = kRealtime;

    const Tables* tables_ = nullptr;
    float last_ = kNoInput;      // the last converted input
    float static_input_ = 0.0f;  // the input at its last state report
    bool input_streaming_ = false;
    bool per_sample_ = false;
    bool countdown_on_ = false;
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Pitch_Volt_to_Time(s)",
    .unique_id = "Pitch_Volt_to_Time_QJ2004",
    .about = "Pitch to period: turns a pitch (1 V per octave, 5 V is 440 Hz, -30 V to +30 V) into the "
             "period of that pitch, in volts as seconds (440 Hz gives 2.27 ms, 0.00227 V), to tune a "
             "delay to a note. Mode: Realtime converts every sample of a streaming pitch; Block/Status "
             "once per block, announcing each new value; Block/Stream once per block as a stream; Step "
             "only when the input's state changes.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
