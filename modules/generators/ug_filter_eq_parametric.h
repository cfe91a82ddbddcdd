#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "engine/ug_module.h"
#include "modules/generators/FilterConventions.h"
#include "modules/generators/ug_filter_base.h"
#include "registry/ModuleTypeRecord.h"

// "Parametric EQ": one peaking-equaliser band, a biquad with the published
// peaking-equaliser coefficients, centred on the frequency of "Pitch" (no
// Nyquist limit), 1 octave of bandwidth per volt of "Resonance" and 10 dB
// of gain per volt of "Boost/Cut". Settles and sleeps as every filter does.
// Units of 10 V.
class ug_filter_eq_parametric : public ug_module<ug_filter_eq_parametric, ug_filter_base> {
public:
    enum Pin { PN_SIGNAL, PN_PITCH, PN_RESONANCE, PN_OUTPUT, PN_MODE, PN_BOOST_CUT, PN_FREQ_SCALE, PN_COUNT };
    static constexpr const char* kClassName = "ug_filter_eq_parametric";
    static constexpr auto Pins()
    {
        using M = ug_filter_eq_parametric;
        return std::array{
            AudioIn<M>(PN_SIGNAL, u"Signal", &M::signal_, u"0", IO_LINEAR_INPUT),
            AudioIn<M>(PN_PITCH, u"Pitch", &M::pitch_, u"5", IO_AUDIO_NONLINEAR,
                       u"Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable"),
            AudioIn<M>(PN_RESONANCE, u"Resonance", &M::resonance_, u"5", IO_AUDIO_NONLINEAR,
                       u"Emphasises the Cutoff frequency"),
            AudioOut<M>(PN_OUTPUT, u"Output", &M::output_),
            ModulePin<M>{PN_MODE,
                         {.name = u"Mode",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"4 Pole LP",
                          .notes = u"Not used at present"},
                         &M::mode_},
            ModulePin<M>{PN_BOOST_CUT,
                         {.name = u"Boost/Cut",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = u"10,-10,10,-10",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"For Parametric Filters, +ve = boost, -ve = cut. NOT USED AT PRESENT"},
                         &M::boost_},
            FreqScaleIn<M>(PN_FREQ_SCALE, &M::freq_scale_, IO_AUDIO_NONLINEAR),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Parametric EQ", NAME_PARAMETRIC_EQ, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // The normalised coefficients: y = B0 x + B1 x1 + B2 x2 - A1 y1 - A2 y2.
    struct Coefficients {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        bool operator==(const Coefficients&) const = default;
    };
    // The lowest centre frequency, as a fraction of the sample rate; at or
    // below 0 Hz the formula's alpha is 0 or negative and the filter
    // unstable.
    static constexpr float kMinFrequencyFraction = 1.0e-6f;
    // The narrowest band in octaves (at 0 octaves alpha is 0).
    static constexpr float kMinBandwidth = 0.001f;
    // "Boost/Cut" beyond its range of +-10 V (+-100 dB) is held there.
    static constexpr float kMaxGainDb = 100.0f;

    // The peaking-equaliser band for a centre frequency in Hz, a bandwidth
    // in octaves and a gain in dB, each coefficient rounded to float as
    // formed. Where the rounded coefficients make no stable filter (sin(w0)
    // about 0: a centre near 0 Hz or a multiple of half the sample rate, or
    // a vanishing band) the formula's limit is taken: no change of the
    // signal where alpha vanishes, the flat gain A^2 where it grows without
    // bound.
    static Coefficients PeakingCoefficients(float centre_hz, float bandwidth_octaves, float gain_db,
                                            float sample_rate) noexcept;
    // Whether a biquad with these coefficients has both poles inside the
    // unit circle.
    static bool IsStable(const Coefficients& c) noexcept;

    ug_filter_eq_parametric() = default;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The coefficients for control values (units of 10 V).
    void UpdateCoefficients(float pitch, float resonance, float boost) noexcept;
    const Coefficients& Current() const noexcept { return c_; }

private:
    template <bool kModulated>
    void Run(int offset, int count) noexcept;
    void ProcessFixed(int offset, int count) noexcept;
    void ProcessModulated(int offset, int count) noexcept;
    void ChooseRoutine() noexcept;
    static void InitFromInput(ug_base* module);
    // Whether the recursion, fed x, gives its last output again.
    bool StandsStill(float x) const noexcept;
    // The output at rest for a constant input x.
    float RestingOutput(float x) const noexcept { return static_cast<float>(dc_gain_ * x); }

    void ClearNonFiniteState() noexcept override;
    bool HasConverged(float x) const noexcept override;
    void SettleTo(float x) noexcept override;
    void WriteSteadyOutput(int offset, int count) noexcept override;
    std::span<const int> OutputPins() const noexcept override;

    int16_t mode_ = 0;
    int16_t freq_scale_ = kVoltPerOctave;
    float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
    float static_value_ = 0.0f;
    Coefficients c_;
    // The gain of the rounded coefficients at 0 Hz (1 but for rounding,
    // A^2 in the flat limit).
    double dc_gain_ = 1.0;
    // How near the rest, relative to its level, the state counts as there.
    float settle_tolerance_ = 1.5e-6f;
    float sample_rate_ = 44100.0f;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* output_ = nullptr;
    float* boost_ = nullptr;
};

static_assert(PinTableIsValid(ug_filter_eq_parametric::Pins(), ug_filter_eq_parametric::PN_COUNT));
