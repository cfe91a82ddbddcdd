#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/ug_module.h"
#include "modules/generators/FilterConventions.h"
#include "modules/generators/ug_filter_base.h"
#include "registry/ModuleTypeRecord.h"

// "SV Filter": a two-integrator state-variable filter with four outputs at
// once (low-pass, high-pass, band-pass, band-reject). "Pitch" sets the
// cutoff (1 V per octave or per kHz), "Resonance" the damping and, through
// a table, the highest cutoff that stays stable at that damping. With only
// the low-pass or only the high-pass output wired it runs cheaper routines
// for that output. Settles and sleeps as every filter does. Units of 10 V.
class ug_filter_sv : public ug_module<ug_filter_sv, ug_filter_base> {
public:
    enum Pin {
        PN_SIGNAL,
        PN_PITCH,
        PN_RESONANCE,
        PN_LOW_PASS,
        PN_HI_PASS,
        PN_BAND_PASS,
        PN_BAND_REJECT,
        PN_FREQ_SCALE,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_filter_sv";
    static constexpr auto Pins()
    {
        using M = ug_filter_sv;
        return std::array{
            AudioIn<M>(PN_SIGNAL, u"Signal", &M::signal_, u"0", IO_LINEAR_INPUT),
            AudioIn<M>(PN_PITCH, u"Pitch", &M::pitch_, u"5", IO_AUDIO_NONLINEAR,
                       u"Controls the Filter's 'Cutoff'. 1 Volt per Octave"),
            AudioIn<M>(PN_RESONANCE, u"Resonance", &M::resonance_, u"5", IO_AUDIO_NONLINEAR,
                       u"Emphasises the Cutoff frequency"),
            AudioOut<M>(PN_LOW_PASS, u"Low Pass", &M::low_out_),
            AudioOut<M>(PN_HI_PASS, u"Hi Pass", &M::high_out_),
            AudioOut<M>(PN_BAND_PASS, u"Band Pass", &M::band_out_),
            AudioOut<M>(PN_BAND_REJECT, u"Band Reject", &M::reject_out_),
            FreqScaleIn<M>(PN_FREQ_SCALE, &M::freq_scale_, IO_AUDIO_NONLINEAR),
        };
    }
    static constexpr ModuleTypeRecord kType{u"SV Filter", NAME_SV_FILTER, GROUP_FILTERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    static constexpr const char16_t* kCutoffTableName = u"ug_filter_sv Cutoff";
    static constexpr const char16_t* kLimitTableName = u"ug_filter_sv Resonance Limit";
    // The smallest cutoff coefficient: a negative or vanishing frequency
    // would make the recursion grow.
    static constexpr float kMinCutoff = 0.00001f;
    static constexpr float kMaxResonance = 0.9992f;

    ug_filter_sv();
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // Coefficients from control values (units of 10 V).
    static float ResonanceToDamping(float resonance) noexcept;
    float ResonanceLimit(float resonance) const noexcept;
    // The cutoff coefficient of a pitch before the resonance limit.
    float PitchToCoefficient(float pitch) const noexcept;
    // That, limited by the resonance limit of the moment.
    float PitchToCutoff(float pitch) const noexcept;

    float Cutoff() const noexcept { return cutoff_; }
    float Damping() const noexcept { return damping_; }
    float Limit() const noexcept { return limit_; }

private:
    enum class Outputs { kAll, kLowOnly, kHighOnly };
    template <Outputs O, bool kCutoffStreams, bool kResonanceStreams>
    void Run(int offset, int count) noexcept;
    // A routine for the filters of several voices at once, kGroupLanes at a
    // time (GroupProcessFunc).
    static constexpr int kGroupLanes = 4;
    template <Outputs O, bool kCutoffStreams, bool kResonanceStreams>
    static void RunGroup(EventProcessor* const* members, int n, int offset, int count) noexcept;
    template <Outputs O, bool kCutoffStreams, bool kResonanceStreams, int kLanes>
    static void RunSideBySide(ug_filter_sv* const* filters, int offset, int count) noexcept;
    void ProcessAll(int offset, int count) noexcept;
    void ProcessLowPass(int offset, int count) noexcept;
    void ProcessHighPass(int offset, int count) noexcept;
    void ProcessLowPassModulated(int offset, int count) noexcept;
    void ChooseRoutine() noexcept;
    static void InitFromInput(ug_base* module);
    // Whether a step with input x leaves the state as it is.
    bool StandsStill(float x) const noexcept;

    void ClearNonFiniteState() noexcept override;
    bool HasConverged(float x) const noexcept override;
    void SettleTo(float x) noexcept override;
    void WriteSteadyOutput(int offset, int count) noexcept override;
    std::span<const int> OutputPins() const noexcept override;

    float band_ = 0.0f;
    float low_ = 0.0f;
    std::shared_ptr<ULookup> cutoff_table_;
    std::shared_ptr<ULookup> limit_table_;
    float limit_;
    int16_t freq_scale_ = kVoltPerOctave;
    bool low_pass_only_ = false;
    bool high_pass_only_ = false;
    float cutoff_;
    float damping_;
    float sample_rate_ = 44100.0f;

    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* resonance_ = nullptr;
    float* low_out_ = nullptr;
    float* high_out_ = nullptr;
    float* band_out_ = nullptr;
    float* reject_out_ = nullptr;
};

static_assert(PinTableIsValid(ug_filter_sv::Pins(), ug_filter_sv::PN_COUNT));
