#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/LookupTable.h"
#include "engine/ug_module.h"
#include "modules/generators/FilterConventions.h"
#include "modules/generators/ug_filter_base.h"
#include "registry/ModuleTypeRecord.h"

// "Moog Filter": a four-pole resonant low-pass after the transistor
// ladder. Four one-pole stages y = p (in + in_old) - k y in series, the
// last stage fed back to the input scaled by "Resonance", and a cubic soft
// limit on the last stage that keeps self-oscillation bounded. "Mode" and
// "Boost/Cut" are listed and do nothing. It sleeps as soon as a whole
// engine block of its output is constant. Units of 10 V.
class ug_filter_biquad : public ug_module<ug_filter_biquad, ug_filter_base> {
public:
    enum Pin { PN_SIGNAL, PN_PITCH, PN_RESONANCE, PN_OUTPUT, PN_MODE, PN_BOOST_CUT, PN_FREQ_SCALE, PN_COUNT };
    static constexpr const char* kClassName = "ug_filter_biquad";
    static constexpr auto Pins()
    {
        using M = ug_filter_biquad;
        return std::array{
            AudioIn<M>(PN_SIGNAL, u"Signal", &M::signal_, u"0", IO_LINEAR_INPUT),
            AudioIn<M>(PN_PITCH, u"Pitch", &M::pitch_, u"5", IO_AUDIO_NONLINEAR,
                       u"Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable"),
            AudioIn<M>(PN_RESONANCE, u"Resonance", &M::resonance_, u"5", IO_AUDIO_NONLINEAR,
                       u"Emphasises the Cutoff frequency"),
            AudioOut<M>(PN_OUTPUT, u"Output", &M::output_),
            // The two inert pins keep their values in their plugs: nothing
            // reads them.
            ModulePin<M>{PN_MODE,
                         {.name = u"Mode",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"4 Pole LP",
                          .flags = IO_PRIVATE,
                          .notes = u"Not used at present"}},
            ModulePin<M>{PN_BOOST_CUT,
                         {.name = u"Boost/Cut",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = u"10,-10,10,-10",
                          .flags = IO_PRIVATE | IO_AUDIO_NONLINEAR,
                          .notes = u"For Parametric Filters, +ve = boost, -ve = cut. NOT USED AT PRESENT"}},
            FreqScaleIn<M>(PN_FREQ_SCALE, &M::freq_scale_, IO_AUDIO_NONLINEAR),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Moog Filter", NAME_MOOG_FILTER, GROUP_FILTERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    static constexpr const char16_t* kScaleTableName = u"Moog LP Scale";
    static constexpr const char16_t* kKpTableName = u"Moog LP kp";
    // The lowest cutoff, as a fraction of the sample rate. At 0 Hz each
    // stage is an integrator (k = -1); below it the stages grow without
    // limit (k < -1), which the soft limit on the last stage cannot stop.
    static constexpr float kMinFrequencyFraction = 1.0e-6f;
    // The first settle check after an input change, in samples.
    static constexpr uint32_t kFirstCheckDelay = 50;

    ug_filter_biquad() = default;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The coefficients for control values (units of 10 V).
    void UpdateCoefficients(float pitch, float resonance) noexcept;
    float K() const noexcept { return k_; }
    float P() const noexcept { return p_; }
    float Scale() const noexcept { return scale_; }
    float Feedback() const noexcept { return r_; }

private:
    enum class Routine { kLadder, kDecaying, kModulated };
    template <Routine R>
    void Run(int offset, int count) noexcept;
    void ProcessLadder(int offset, int count) noexcept;
    void ProcessLadderDecaying(int offset, int count) noexcept;
    void ProcessModulated(int offset, int count) noexcept;
    void ChooseRoutine() noexcept;

    void ClearNonFiniteState() noexcept override;
    bool HasConverged(float x) const noexcept override;
    void SettleTo(float x) noexcept override;
    void WriteSteadyOutput(int offset, int count) noexcept override;
    std::span<const int> OutputPins() const noexcept override;
    uint32_t QuietCheckInterval() const noexcept override;
    bool TidyBeforeConvergence(float x) noexcept override;
    void EnterSettled(float x) noexcept override;

    int16_t freq_scale_ = kVoltPerOctave;
    float r_ = 0.0f;
    float x_old_ = 0.0f;
    float p_ = 0.0f;
    float k_ = 0.0f;
    float y1_ = 0.0f, y1_old_ = 0.0f, y2_ = 0.0f, y2_old_ = 0.0f, y3_ = 0.0f, y3_old_ = 0.0f, y4_ = 0.0f;
    float scale_ = 1.0f;
    std::shared_ptr<ULookup> scale_table_;
    std::shared_ptr<ULookup> kp_table_;
    float sample_rate_ = 44100.0f;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* output_ = nullptr;
};

static_assert(PinTableIsValid(ug_filter_biquad::Pins(), ug_filter_biquad::PN_COUNT));
