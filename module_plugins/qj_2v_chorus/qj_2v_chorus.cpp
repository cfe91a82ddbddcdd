// qj_2v_chorus: the delay engine of a two-voice chorus. The input is
// written into one line; two voices read it at their pre-delay plus a
// modulated delay (a shared depth) with linear interpolation. Voice 1 can
// be fed back into its own modulated section (flanging) or into the start
// of the line (a chorused multi-tap delay). The modulation comes from
// outside, for example from the chorus driver.
#include <cmath>
#include <cstdint>

#include "vn_sdk/DelayLine.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/SignalGuards.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Line sizes by "Max Pre Delay(s)" at up to 48 kHz.
constexpr int32_t kLineSizes[] = {524288, 262144, 131072, 65536, 32768, 16384, 8192};
// Index into kLineSizes: entry 4 is 32768 samples, about 0.68 s at 48 kHz.
constexpr int16_t kDefaultLineChoice = 4;
// Added and taken away again, it flushes feedback far below it to zero.
constexpr float kFlush = 1.0e-18f;

// Chosen at compile time for Run. The values are not those of the "FBK Mode" pin, where 0 is
// PreDly and 1 is Chorus.
enum Feedback { kNoFeedback, kIntoPreDelay, kIntoChorus };

// The write position moves down through the line, so a sample written n steps ago lies n indexes
// above the current one. Run writes the input, reads voice 1, adds its feedback and then reads
// voice 2. Pin changes select the Run variant through ChooseProcess, or Inactive when the module
// is switched off.
class Module : public VNModule_base {
public:
    // The order must match kPins and the variables in GetPinProperties, because one index serves
    // all three.
    enum Pin {
        PN_AUDIO_IN,
        PN_PRE_DELAY1,
        PN_PRE_DELAY2,
        PN_MOD1,
        PN_MOD2,
        PN_DEPTH,
        PN_FEEDBACK,
        PN_OUT1,
        PN_OUT2,
        PN_MAX_PRE_DELAY,
        PN_FEEDBACK_MODE,
        PN_ACTIVE,
        PN_PRE_DELAY_MODE
    };
    static constexpr PinSpec kPins[] = {
        {"Audio_In", DR_IN, DT_FSAMPLE, "0", nullptr, IO_LINEAR_INPUT},
        {"Pre_Dly1", DR_IN, DT_FSAMPLE, "0.010"},
        {"Pre_Dly2", DR_IN, DT_FSAMPLE, "0.020"},
        {"Mod_1 +/-5", DR_IN, DT_FSAMPLE, "-5.0", "5,-5,5,-5"},
        {"Mod_2", DR_IN, DT_FSAMPLE, "-5.0", "5,-5,5,-5"},
        {"Mod Depth(ms:100)", DR_IN, DT_FSAMPLE, "4", "100,0,100,0"},
        {"FBK (Cho1) +/-10", DR_IN, DT_FSAMPLE, "0", "10,-10,10,-10"},
        {"Cho_Out1", DR_OUT, DT_FSAMPLE},
        {"Cho_Out2", DR_OUT, DT_FSAMPLE},
        {"Max Pre Delay(s)", DR_SETTING, DT_ENUM, "4", "10.800=0,5.300,2.600,1.200,0.500,0.200,0.050"},
        {"FBK Mode", DR_IN, DT_ENUM, "1", "PreDly,Chorus"},
        {"Active", DR_IN, DT_ENUM, "1", "OFF,ON"},
        {"Pre_Dly Mode", DR_IN, DT_ENUM, "0", "Time(s),Time(ms)"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&audio_in_,      &pre_delay1_, &pre_delay2_,    &mod1_, &mod2_,
                                   &depth_,         &feedback_,   &out1_,          &out2_, &max_pre_delay_,
                                   &feedback_mode_, &active_,     &pre_delay_mode_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        // The variable is the pin's storage: it holds the project's setting
        // already, and the line it asks for is reserved here, while the
        // engine is stopped, so that making it does not allocate.
        line_.Reserve(LineSize(max_pre_delay_));
        // Must follow the Reserve call, which still needs the project's setting from this
        // variable.
        max_pre_delay_ = kDefaultLineChoice;
        // Read once here; while it is false, Run neither computes nor writes voice 2.
        out2_connected_ = GetPin(PN_OUT2)->IsConnected();
        const float rate = SampleRate();
        // Pin values hold a tenth of the voltage, so 10 V is 1.0. At 48 kHz a depth of 4 V is 0.4
        // * 480 = 192 samples, or 4 ms. A pre-delay of 1 V is 0.1 * 480000 = 48000 samples in
        // seconds mode, and 0.1 * 480 = 48 samples in milliseconds mode.
        depth_scale_ = rate * 0.01f;
        seconds_scale_ = rate * 10.0f;
        milliseconds_scale_ = rate * 0.01f;
        pre_delay_scale_ = seconds_scale_;
        block_size_ = BlockSize();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        switch (pin->index) {
        case PN_DEPTH:
            depth_streaming_ = pin->status == ST_RUN;
            break;
        case PN_FEEDBACK:
            // A streaming input may be zero now and not later, so 1.0 merely marks it as in use.
            // Run takes the real feedback from the pin's buffer.
            feedback_value_ = pin->status == ST_RUN ? 1.0f : pin->GetValue();
            break;
        case PN_MAX_PRE_DELAY:
            // An unchanged choice keeps the line and its content. While the module is off, a new
            // choice waits until activation finds no line and makes one.
            if (active_ != 0 && max_pre_delay_ != line_choice_) MakeLine();
            break;
        case PN_ACTIVE:
            if (active_ != 0) {
                if (!line_.Exists()) MakeLine();
                ReportOutputs(ST_RUN);
            } else {
                line_.Release();
                // This choice stands because ChooseProcess at the end is skipped while "Active" is
                // OFF.
                SetSubProcess<&Module::Inactive>();
                countdown_ = block_size_;
                ReportOutputs(ST_STATIC);
            }
            break;
        case PN_PRE_DELAY_MODE:
            pre_delay_scale_ = pre_delay_mode_ == 1 ? milliseconds_scale_ : seconds_scale_;
            break;
        default:
            break;
        }
        // Runs for every pin while active, which is also how a change of "FBK Mode" takes effect.
        if (active_ != 0) ChooseProcess();
    }

    void Resume() override
    {
        VNModule_base::Resume();
        // Otherwise sound from before the pause would be heard again.
        if (active_ != 0 && line_.Exists()) line_.Clear();
    }

private:
    int32_t LineSize(int16_t choice)
    {
        // Out-of-range choices go to the nearest end: -3 gives entry 0 and 9 gives entry 6, the
        // last.
        const int index = choice < 0 ? 0 : choice >= static_cast<int>(std::size(kLineSizes)) ? 6 : choice;
        return LineSizeAtRate(kLineSizes[index], SampleRate());
    }
    // The old content is lost.
    void MakeLine()
    {
        line_choice_ = max_pre_delay_;
        line_.Make(LineSize(line_choice_));
        write_ = 0;
    }

    void ReportOutputs(int32_t state)
    {
        GetPin(PN_OUT1)->TransmitStatusChange(SampleClock(), state);
        GetPin(PN_OUT2)->TransmitStatusChange(SampleClock(), state);
    }

    void ChooseProcess()
    {
        const bool into_pre_delay = feedback_mode_ == 0;
        // With a streaming depth there is no variant without feedback; a feedback of 0 then simply
        // adds zero.
        if (depth_streaming_) {
            if (into_pre_delay)
                SetSubProcess<&Module::Run<kIntoPreDelay, true>>();
            else
                SetSubProcess<&Module::Run<kIntoChorus, true>>();
        } else if (feedback_value_ == 0.0f) {
            SetSubProcess<&Module::Run<kNoFeedback, false>>();
        } else if (into_pre_delay) {
            SetSubProcess<&Module::Run<kIntoPreDelay, false>>();
        } else {
            SetSubProcess<&Module::Run<kIntoChorus, false>>();
        }
    }

    // Whole samples of a delay, truncated toward zero.
    static uint32_t DelaySamples(float delay) { return static_cast<uint32_t>(static_cast<int32_t>(IndexRange(delay))); }

    // Voice read at `base` plus the modulated delay; older samples lie at
    // higher indexes.
    static float Voice(const float* line, uint32_t mask, uint32_t base, float modulation, float depth)
    {
        // Modulation runs from -0.5 (no extra delay) to 0.5 (the full depth). With a depth of 192
        // samples, 0.1 gives 0.6 * 192 = 115.2, which is read as 80% of the sample 115 back and
        // 20% of the one 116 back.
        const float u = IndexRange((modulation + 0.5f) * depth);
        const int32_t whole = static_cast<int32_t>(u);
        const float f = u - static_cast<float>(whole);
        // The mask wraps this index and its neighbour separately, so interpolation also works
        // across the end of the line.
        const uint32_t a = (base + static_cast<uint32_t>(whole)) & mask;
        const float older = line[(a + 1) & mask];
        return line[a] + f * (older - line[a]);
    }

    // The template arguments remove the feedback step and the per-sample depth read from the loop
    // when they are not needed.
    template <Feedback kFeedback, bool kDepthStreams>
    int32_t Run(int32_t offset, int32_t frames)
    {
        if (!line_.Exists()) return Silence(offset, frames);
        float* line = line_.Data();
        const uint32_t mask = static_cast<uint32_t>(line_.Mask());
        // Pre-delays are taken once per call and in whole samples, so a change within the stretch
        // waits for the next call. Only the modulated part is interpolated.
        const uint32_t m1 = DelaySamples(pre_delay1_[offset] * pre_delay_scale_);
        const uint32_t m2 = DelaySamples(pre_delay2_[offset] * pre_delay_scale_);
        float depth = depth_scale_ * depth_[offset];
        uint32_t w = write_;
        for (int32_t i = offset; i < offset + frames; ++i) {
            if constexpr (kDepthStreams) depth = depth_scale_ * depth_[i];
            const uint32_t p = w & mask;
            // Written before the voices read, so a total delay of 0 returns the current input.
            line[p] = BoundedSample(audio_in_[i]);
            const float y = Voice(line, mask, p + m1, mod1_[i], depth);
            out1_[i] = y;
            if constexpr (kFeedback != kNoFeedback) {
                // At p the feedback joins the new input and passes through the whole pre-delay
                // again. At p + m1 it enters where voice 1's modulated section begins, so only the
                // modulated delay separates the repeats.
                const uint32_t target = kFeedback == kIntoPreDelay ? p : (p + m1) & mask;
                // The parentheses matter: cancelling the two constants against each other would
                // leave tiny feedback values in the line.
                line[target] = BoundedSample(line[target] + ((y * feedback_[i] - kFlush) + kFlush));
            }
            // Read after the feedback is added, so voice 2 can pick up voice 1's feedback from the
            // same line.
            if (out2_connected_) out2_[i] = Voice(line, mask, p + m2, mod2_[i], depth);
            // Passing below 0 wraps the unsigned value, and the mask turns that into the top of
            // the line.
            --w;
        }
        write_ = w & mask;
        return 0;
    }

    int32_t Silence(int32_t offset, int32_t frames)
    {
        // Both outputs are cleared, whether or not the second is connected.
        for (int32_t i = offset; i < offset + frames; ++i) out1_[i] = out2_[i] = 0.0f;
        return 0;
    }

    // "Active" OFF: silence for one block, then sleep.
    int32_t Inactive(int32_t offset, int32_t frames)
    {
        Silence(offset, frames);
        // With a block of 96 samples, calls of 40 and 56 frames bring the countdown to 0, and only
        // then does the module sleep.
        countdown_ -= frames;
        if (countdown_ <= 0) Sleep();
        return 0;
    }

    // Pins.
    float* audio_in_ = nullptr;
    float* pre_delay1_ = nullptr;
    float* pre_delay2_ = nullptr;
    float* mod1_ = nullptr;
    float* mod2_ = nullptr;
    float* depth_ = nullptr;
    float* feedback_ = nullptr;
    float* out1_ = nullptr;
    float* out2_ = nullptr;
    // The starting values of these four pins agree with the defaults in kPins.
    int16_t max_pre_delay_ = kDefaultLineChoice;
    int16_t feedback_mode_ = 1;
    int16_t active_ = 1;
    int16_t pre_delay_mode_ = 0;

    // State.
    DelayLine line_;
    // Masked position of the next sample to write; MakeLine resets it along with the line.
    uint32_t write_ = 0;
    int16_t line_choice_ = -1;  // the "Max Pre Delay(s)" the line was made for
    float pre_delay_scale_ = 0.0f;
    float seconds_scale_ = 0.0f;
    float milliseconds_scale_ = 0.0f;
    float depth_scale_ = 0.0f;
    float feedback_value_ = 0.0f;  // 1.0 while the feedback input streams
    bool depth_streaming_ = false;
    bool out2_connected_ = false;
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
};

// Pairs the delay engine with the plain VNGUI_base, so the module adds no GUI behaviour of its
// own.
const ModuleType kTypes[] = {{
    .name = "QJ_2V_Chorus2",
    .unique_id = "2V_Chorus_QJ2003_Pro",
    .about = "Two-voice chorus: one delay line read by two voices, each at its own pre-delay (seconds or "
             "milliseconds per volt) plus a modulated delay; Mod_1 and Mod_2 run from -5 V (no extra "
             "delay) to +5 V (the full Mod Depth, in ms per volt). FBK feeds voice 1 back: FBK Mode "
             "Chorus into its own modulated section, for flanging, or PreDly into the start of the line, "
             "for a chorused multi-tap delay. Max Pre Delay(s) sets the line's length; Active OFF "
             "silences the module and lets it sleep.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
