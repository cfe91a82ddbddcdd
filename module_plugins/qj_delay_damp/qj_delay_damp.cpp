// qj_delay_damp: a mono delay line whose feedback passes a one-pole
// low-pass (damping). In static-time mode the delay is taken once per
// stretch and read sample-accurately; in modulated-time mode it is read
// every sample with linear interpolation. On every input change the module
// picks the cheapest variant for the inputs that stream.
#include <cstdint>

#include "vn_sdk/DelayLine.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/SignalGuards.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Line sizes by "Max Delay(s)" at up to 48 kHz.
constexpr int32_t kLineSizes[] = {524288, 262144, 131072, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256};
// Choice 2 is 131072 samples, about 2.73 s at 48 kHz. It matches the "2" that the Max Delay(s) pin
// has as its default.
constexpr int16_t kDefaultLineChoice = 2;
constexpr int kLineChoices = static_cast<int>(std::size(kLineSizes));
// Added and taken away again, it flushes feedback far below it to zero.
constexpr float kFlush = 1.0e-18f;

// How the delay is read: whole samples fixed for a stretch, a fixed time with a fraction, or a new
// time for each sample.
enum Read { kSampleAccurate, kInterpolatedStatic, kInterpolatedStream };
// kPinFeedback reads both feedback and damping from their pin buffers at each sample;
// kStaticFeedback takes both from the values stored at the last pin change.
enum Feedback { kNoFeedback, kPinFeedback, kStaticFeedback };
enum TimeMode { kSeconds, kMilliseconds, kSamples };
enum DelayMode { kStaticTime, kModulatedTime };

// Pin events store static values and streaming flags, then ChooseProcess() turns them into one
// instance of Run(). Run() carries write_ and damping_state_ from one stretch to the next, so a
// change of variant does not interrupt the echoes.
class Module : public VNModule_base {
public:
    // The order is shared with kPins and with the variables in GetPinProperties(); a new pin needs
    // the same place in all three.
    enum Pin {
        PN_AUDIO_IN,
        PN_DELAY_TIME,
        PN_FEEDBACK,
        PN_DAMPING,
        PN_MODE,
        PN_ACTIVE,
        PN_OUT,
        PN_MAX_DELAY,
        PN_TIME_MODE
    };
    static constexpr PinSpec kPins[] = {
        {"Audio_In", DR_IN, DT_FSAMPLE, "0", nullptr, IO_LINEAR_INPUT},
        {"Delay_Time", DR_IN, DT_FSAMPLE, "1.000"},
        {"Fbk +/-10", DR_IN, DT_FSAMPLE, "0.000", "10,-10,10,-10"},
        {"Damping 0-10", DR_IN, DT_FSAMPLE, "0.0", "10,0,10,0"},
        {"Mode", DR_IN, DT_ENUM, "1", "Static Time,Modulated Time"},
        {"Active", DR_IN, DT_ENUM, "0", "OFF,ON"},
        {"Dly_Out", DR_OUT, DT_FSAMPLE},
        {"Max Delay(s)", DR_SETTING, DT_ENUM, "2",
         "10.920=0,5.460,2.730,1.360,0.680,0.340,0.170,0.085 (4096sm),0.040 (2048sm),0.020 (1024sm),"
         "0.010 (512sm),0.005 (256sm)"},
        {"Time Mode", DR_IN, DT_ENUM, "0", "Time(s),Time(ms),Samples"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&audio_in_, &delay_time_, &feedback_,  &damping_,  &mode_,
                                   &active_,   &out_,        &max_delay_, &time_mode_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        block_size_ = BlockSize();
        const float rate = SampleRate();
        // A signal value of 1.0 is 10 V. At 48 kHz, 1 V on Delay_Time arrives as 0.1 and gives 0.1
        // * 480000 = 48000 samples in seconds mode, 48 in milliseconds mode and 1 in samples mode.
        time_scales_[kSeconds] = rate * 10.0f;
        time_scales_[kMilliseconds] = rate * 0.01f;
        time_scales_[kSamples] = 10.0f;
        time_scale_ = 0.0f;
        // The variable is the pin's storage: it holds the project's setting
        // already, and the line it asks for is reserved here, while the
        // engine is stopped, so that making it does not allocate.
        line_.Reserve(LineSize(max_delay_));
        // Must stay after Reserve(), which needs the project's setting that this line overwrites.
        max_delay_ = kDefaultLineChoice;
        time_streaming_ = feedback_streaming_ = damping_streaming_ = false;
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        const bool streaming = pin->status == ST_RUN;
        switch (pin->index) {
        case PN_DELAY_TIME:
            time_streaming_ = streaming;
            if (!streaming) static_time_ = pin->GetValue();
            break;
        case PN_FEEDBACK:
            feedback_streaming_ = streaming;
            // The 1.0 stands for "not zero" while the input streams, so that ChooseProcess() does
            // not pick a variant without feedback.
            static_feedback_ = streaming ? 1.0f : pin->GetValue();
            break;
        case PN_DAMPING:
            damping_streaming_ = streaming;
            if (!streaming) static_damping_ = pin->GetValue();
            break;
        case PN_MAX_DELAY:
            // While the module is off no line is built; switching it on makes one from the setting
            // in force by then.
            if (active_ != 0 && max_delay_ != line_choice_) MakeLine();
            break;
        case PN_TIME_MODE:
            time_scale_ = time_scales_[time_mode_ <= 0 ? kSeconds : time_mode_ == 1 ? kMilliseconds : kSamples];
            break;
        case PN_ACTIVE:
            if (active_ != 0) {
                if (!line_.Exists()) MakeLine();
                GetPin(PN_OUT)->TransmitStatusChange(SampleClock(), ST_RUN);
            } else {
                // The line is given up while the module is off, so old echoes do not return when
                // it is switched on again.
                line_.Release();
                SetSubProcess<&Module::Inactive>();
                GetPin(PN_OUT)->TransmitStatusChange(SampleClock(), ST_STATIC);
                countdown_ = block_size_;
            }
            break;
        default:
            break;
        }
        // Skipped while off, since it would replace Inactive() and end the countdown to sleep.
        if (active_ != 0) ChooseProcess();
    }

    // Clears the line, which would otherwise play audio from before the pause as echoes.
    void Resume() override
    {
        VNModule_base::Resume();
        if (active_ != 0 && line_.Exists()) line_.Clear();
    }

private:
    int32_t LineSize(int16_t choice)
    {
        const int index = choice < 0 ? 0 : choice >= kLineChoices ? kLineChoices - 1 : choice;
        return LineSizeAtRate(kLineSizes[index], SampleRate());
    }
    // The old content is lost.
    void MakeLine()
    {
        // Kept as the raw pin value, not the clamped index, because OnPlugStateChange() compares
        // it with the raw pin value.
        line_choice_ = max_delay_;
        line_.Make(LineSize(line_choice_));
        write_ = 0;
        damping_state_ = 0.0f;
    }

    template <Read kRead, Feedback kFeedback>
    void Set()
    {
        SetSubProcess<&Module::Run<kRead, kFeedback>>();
    }

    // A feedback of exactly 0 V selects a loop without the damping filter, even when Damping
    // streams, since nothing would hear it. Static Time with feedback reads both pins per sample
    // whether they stream or not.
    void ChooseProcess()
    {
        const float f = static_feedback_;
        if (mode_ == kStaticTime) {
            if (f == 0.0f)
                Set<kSampleAccurate, kNoFeedback>();
            else
                Set<kSampleAccurate, kPinFeedback>();
        } else if ((damping_streaming_ || feedback_streaming_) && f != 0.0f) {
            // Reads time, feedback and damping from their buffers at each sample, even if just one
            // of them streams.
            Set<kInterpolatedStream, kPinFeedback>();
        } else if (!time_streaming_) {
            if (f == 0.0f)
                Set<kInterpolatedStatic, kNoFeedback>();
            else
                Set<kInterpolatedStatic, kStaticFeedback>();
        } else if (f == 0.0f) {
            Set<kInterpolatedStream, kNoFeedback>();
        } else {
            Set<kInterpolatedStream, kStaticFeedback>();
        }
    }

    // A delay of d samples reads index p + d: older samples lie at higher
    // indexes, and 0 is the sample just written.
    struct Interpolated {
        uint32_t whole;
        float fraction;
    };
    // Turns a pin value into whole samples and a remainder: 2.5 V in samples mode is 0.25 * 10 =
    // 2.5, so whole 2 and fraction 0.5.
    Interpolated Split(float time) const
    {
        const float u = IndexRange(time * time_scale_);
        const int32_t w = static_cast<int32_t>(u);
        return {static_cast<uint32_t>(w), u - static_cast<float>(w)};
    }
    // With whole 2 and fraction 0.5 the result is midway between the samples 2 and 3 steps old.
    // The second index is masked on its own because a may be the last index of the line.
    static float ReadBetween(const float* line, uint32_t mask, uint32_t p, Interpolated d)
    {
        const uint32_t a = (p + d.whole) & mask;
        return line[a] + d.fraction * (line[(a + 1) & mask] - line[a]);
    }

    template <Read kRead, Feedback kFeedback>
    int32_t Run(int32_t offset, int32_t frames)
    {
        // Covers a module that is switched on but has no line to read.
        if (!line_.Exists()) return Silence(offset, frames);
        float* line = line_.Data();
        const uint32_t mask = static_cast<uint32_t>(line_.Mask());
        const Interpolated at_start = Split(kRead == kSampleAccurate ? delay_time_[offset] : static_time_);
        const float feedback = static_feedback_;
        const float damping = static_damping_;
        float h = damping_state_;
        uint32_t w = write_;
        for (int32_t i = offset; i < offset + frames; ++i) {
            const uint32_t p = w & mask;
            // The input is stored before the read, so a delay of 0 returns the current sample.
            // Feedback is added to the same cell after the read.
            line[p] = BoundedSample(audio_in_[i]);
            float y;
            if constexpr (kRead == kSampleAccurate)
                y = line[(p + at_start.whole) & mask];
            else if constexpr (kRead == kInterpolatedStatic)
                y = ReadBetween(line, mask, p, at_start);
            else
                y = ReadBetween(line, mask, p, Split(delay_time_[i]));
            out_[i] = y;
            if constexpr (kFeedback != kNoFeedback) {
                const float g = kFeedback == kPinFeedback ? feedback_[i] : feedback;
                const float d = kFeedback == kPinFeedback ? damping_[i] : damping;
                // Equals y * (1 - d) + h * d. At d = 0 the filter passes y unchanged; at d = 0.5 a
                // steady 1.0 from rest gives 0.5, then 0.75; at d = 1 h keeps its old value.
                h = BoundedSample(y - (y - h) * d);
                // The inner parentheses matter: a product of 1e-30 is lost next to 1e-18, so the
                // sum comes back as exactly 0.
                line[p] = BoundedSample(line[p] + ((h * g - kFlush) + kFlush));
            }
            // Moving down puts older samples at higher indexes. Going below 0 wraps the unsigned
            // value, and the mask turns it into the top index.
            --w;
        }
        write_ = w & mask;
        // Without feedback h is not updated, so the filter is set to rest for when feedback
        // returns.
        damping_state_ = kFeedback == kNoFeedback ? 0.0f : h;
        return 0;
    }

    int32_t Silence(int32_t offset, int32_t frames)
    {
        for (int32_t i = offset; i < offset + frames; ++i) out_[i] = 0.0f;
        return 0;
    }

    // "Active" OFF: silence for one block, then sleep.
    int32_t Inactive(int32_t offset, int32_t frames)
    {
        Silence(offset, frames);
        countdown_ -= frames;
        if (countdown_ <= 0) Sleep();
        return 0;
    }

    // Pins.
    float* audio_in_ = nullptr;
    float* delay_time_ = nullptr;
    float* feedback_ = nullptr;
    float* damping_ = nullptr;
    int16_t mode_ = kModulatedTime;
    int16_t active_ = 0;
    float* out_ = nullptr;
    int16_t max_delay_ = kDefaultLineChoice;
    int16_t time_mode_ = kSeconds;

    // State.
    DelayLine line_;
    uint32_t write_ = 0;
    int16_t line_choice_ = -1;  // the "Max Delay(s)" the line was made for
    float damping_state_ = 0.0f;
    float time_scales_[3] = {};
    float time_scale_ = 0.0f;
    float static_time_ = 0.0f;
    float static_feedback_ = 0.0f;  // 1.0 while the feedback input streams
    float static_damping_ = 0.0f;
    bool time_streaming_ = false;
    bool feedback_streaming_ = false;
    bool damping_streaming_ = false;
    // Frames of silence still to write before Sleep(); reloaded with block_size_ at each
    // switch-off.
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Delay_Damp",
    .unique_id = "FAST_Delay_Lpf_Lne_QJ2003",
    .about = "Delay with damped feedback: a mono delay line whose feedback passes a one-pole low-pass "
             "(Damping 0 V leaves it bright, 10 V silences the repeats). Delay_Time is 1 s, 1 ms or one "
             "sample per volt (Time Mode). Static Time takes the time once per block, sample-accurate; "
             "Modulated Time reads it every sample with interpolation. Max Delay(s) sets the line's "
             "length; the module is Active OFF until switched on.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
