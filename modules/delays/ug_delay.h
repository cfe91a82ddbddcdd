#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Delay" and "Delay2": a circular-buffer delay line with feedback. The
// buffer is "Delay Time (secs)" long (at most 10 s); "Modulation" moves the
// read position within it (-5 V to +5 V for "Delay", 0 to 10 V for
// "Delay2"), optionally read between samples; "Feedback" scales the last
// output back into the buffer. Once its input has stopped it sleeps after
// its output has been silent for the buffer's length. Units of 10 V.
class ug_delay : public ug_module<ug_delay> {
public:
    enum Pin { PN_SIGNAL_IN, PN_MODULATION, PN_SIGNAL_OUT, PN_DELAY_TIME, PN_INTERPOLATE, PN_FEEDBACK, PN_COUNT };
    static constexpr const char* kClassName = "ug_delay";
    // Shared by both classes, which differ in the modulation pin's range
    // and in the default delay time.
    template <class M>
    static constexpr auto BasePins(const char16_t* modulation_default, const char16_t* modulation_range,
                                   const char16_t* modulation_hint, const char16_t* time_default)
    {
        using D = ug_delay;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal In", &D::signal_in_, u"", IO_LINEAR_INPUT),
            ModulePin<M>{PN_MODULATION,
                         {.name = u"Modulation",
                          .datatype = DT_FSAMPLE,
                          .default_text = modulation_default,
                          .enum_list = modulation_range,
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = modulation_hint},
                         &D::modulation_},
            ModulePin<M>{
                PN_SIGNAL_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &D::signal_out_},
            ModulePin<M>{PN_DELAY_TIME,
                         {.name = u"Delay Time (secs)",
                          .datatype = DT_FLOAT,
                          .default_text = time_default,
                          .flags = IO_MINIMISED,
                          .notes = u"Max delay time in Seconds. Limited to maximum 10s."},
                         &D::delay_time_},
            ModulePin<M>{PN_INTERPOLATE,
                         {.name = u"Interpolate Output",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Provides smoother modulation of delay time, but increases CPU load"},
                         &D::interpolate_},
            ModulePin<M>{PN_FEEDBACK,
                         {.name = u"Feedback",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = u"10,0,10,0",
                          .flags = IO_AUDIO_NONLINEAR},
                         &D::feedback_},
        };
    }
    static constexpr auto Pins()
    {
        return BasePins<ug_delay>(u"5", u"5,-5,5,-5", u"Varies the delay time dynamically ( -5V to +5V )", u"0.25");
    }
    static constexpr ModuleTypeRecord kType{u"Delay", NAME_DELAY, GROUP_HIDDEN, MI_STRUCTURE_VIEW, &CreateInstance};

    // The longest buffer, in seconds.
    static constexpr float kMaxSeconds = 10.0f;

    ug_delay() = default;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    // A voice's new note starts with an empty buffer: what the buffer held
    // when the voice stopped depends on when that was.
    void Resume() noexcept override;

    // Sizes the buffer from "Delay Time (secs)" within the storage made at
    // Open and clears it: echoes in flight are lost.
    void AllocateBuffer() noexcept;
    // The read offset d and fraction from a modulation value (units of 10 V).
    void SetDelayFromModulation(float modulation) noexcept;

    int Length() const noexcept { return length_; }
    int ReadOffset() const noexcept { return d_; }
    float Fraction() const noexcept { return frac_; }
    // Samples the storage holds: the buffer of the 10 s maximum.
    size_t Capacity() const noexcept { return storage_.size(); }

protected:
    void SetModulationOffset(float offset) noexcept { offset_ = offset; }

private:
    template <bool kInterpolate, bool kModulated, bool kFeedbackStreams>
    void Run(int offset, int count) noexcept;
    ProcessFunc ChooseRoutine() const noexcept;
    void WatchSilence(int offset, int count) noexcept;
    bool Streams(int pin) const noexcept;
    float ValueOf(int pin) const noexcept;

    float delay_time_ = 0.25f;
    float offset_ = 0.5f;  // the modulation value of no delay, plus one half or one whole buffer
    bool interpolate_ = false;
    float frac_ = 0.0f;
    int w_ = 0;
    int length_ = 1;
    std::vector<float> storage_;
    float* signal_in_ = nullptr;
    float* signal_out_ = nullptr;
    float* modulation_ = nullptr;
    float* feedback_ = nullptr;
    int d_ = 1;  // within 1..length_
    float fb_ = 0.0f;
    ProcessFunc inner_ = nullptr;  // the routine WatchSilence runs
    float y_ = 0.0f;
};

class ug_delay2 : public ug_module<ug_delay2, ug_delay> {
public:
    static constexpr const char* kClassName = "ug_delay2";
    static constexpr auto Pins()
    {
        return BasePins<ug_delay2>(u"10", u"10,0,10,0", u"Varies the delay time dynamically ( 0 to 10V )", u"1.0");
    }
    static constexpr ModuleTypeRecord kType{u"Delay2", NAME_DELAY2, GROUP_EFFECTS, MI_STRUCTURE_VIEW, &CreateInstance};

    ug_delay2() { SetModulationOffset(1.0f); }
};

static_assert(PinTableIsValid(ug_delay::Pins(), ug_delay::PN_COUNT));
static_assert(PinTableIsValid(ug_delay2::Pins(), ug_delay::PN_COUNT));
