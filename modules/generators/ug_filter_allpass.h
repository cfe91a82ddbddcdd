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

// "All Pass": a second-order all-pass section (c2 - c1 z^-1 + z^-2) /
// (1 - c1 z^-1 + c2 z^-2). Its poles sit at angle 2 pi f / sr for the
// frequency f of "Pitch" and at radius exp(-pi n r'), where "Resonance"
// sets the band of the phase turn from half (0 V) to twice (10 V) the
// frequency. Gain 1 at every frequency. Settles and sleeps as every filter
// does. Units of 10 V.
class ug_filter_allpass : public ug_module<ug_filter_allpass, ug_filter_base> {
public:
    enum Pin { PN_SIGNAL, PN_PITCH, PN_RESONANCE, PN_OUTPUT, PN_FREQ_SCALE, PN_COUNT };
    static constexpr const char* kClassName = "ug_filter_allpass";
    static constexpr auto Pins()
    {
        using M = ug_filter_allpass;
        return std::array{
            AudioIn<M>(PN_SIGNAL, u"Signal", &M::signal_, u"0", IO_LINEAR_INPUT),
            AudioIn<M>(PN_PITCH, u"Pitch", &M::pitch_, u"5", IO_AUDIO_NONLINEAR,
                       u"Controls the Filter's 'Cutoff'. 1 Volt per Octave"),
            AudioIn<M>(PN_RESONANCE, u"Resonance", &M::resonance_, u"5", IO_AUDIO_NONLINEAR,
                       u"Controls the rollover frequency band width"),
            AudioOut<M>(PN_OUTPUT, u"Output", &M::output_),
            FreqScaleIn<M>(PN_FREQ_SCALE, &M::freq_scale_, IO_AUDIO_NONLINEAR),
        };
    }
    static constexpr ModuleTypeRecord kType{u"All Pass", NAME_ALL_PASS, GROUP_FILTERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    static constexpr const char16_t* kRadiusTableName = u"ug_filter_allpass A";
    static constexpr const char16_t* kCosineTableName = u"ug_filter_allpass B";
    // The lowest pole frequency, as a fraction of the sample rate. Below
    // about 4e-5 the rounded coefficients put a real pole outside the unit
    // circle for some resonances and the recursion grows; at 0 Hz both
    // poles sit at z = 1.
    static constexpr float kMinFrequencyFraction = 1.0e-4f;

    ug_filter_allpass() = default;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The coefficients for control values (units of 10 V).
    void UpdateCoefficients(float pitch, float resonance) noexcept;
    float C1() const noexcept { return c1_; }
    float C2() const noexcept { return c2_; }

private:
    template <bool kModulated>
    void Run(int offset, int count) noexcept;
    void ProcessFixed(int offset, int count) noexcept;
    void ProcessModulated(int offset, int count) noexcept;
    void ChooseRoutine() noexcept;
    static void InitFromInput(ug_base* module);
    // Whether the recursion, fed x, keeps its state.
    bool StandsStill(float x) const noexcept;
    // The recursion's value w at rest for a constant input x.
    float RestingState(float x) const noexcept;

    void ClearNonFiniteState() noexcept override;
    bool HasConverged(float x) const noexcept override;
    void SettleTo(float x) noexcept override;
    void WriteSteadyOutput(int offset, int count) noexcept override;
    std::span<const int> OutputPins() const noexcept override;

    float s1_ = 0.0f;
    float s2_ = 0.0f;
    float c1_ = 0.0f;
    float c2_ = 0.0f;
    int16_t freq_scale_ = kVoltPerOctave;
    std::shared_ptr<ULookup> radius_table_;
    std::shared_ptr<ULookup> cosine_table_;
    float steady_output_ = 0.0f;
    float sample_rate_ = 44100.0f;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* output_ = nullptr;
};

static_assert(PinTableIsValid(ug_filter_allpass::Pins(), ug_filter_allpass::PN_COUNT));
