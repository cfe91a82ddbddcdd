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

// "1 Pole LP" and "1 Pole HP": a one-pole low-pass y = x + a (y - x) whose
// cutoff follows "Pitch" (1 V per octave or per kHz); the high-pass takes
// x - y. Settles and sleeps as every filter does. Units of 10 V.
class ug_filter_1pole : public ug_module<ug_filter_1pole, ug_filter_base> {
public:
    enum Pin { PN_SIGNAL, PN_PITCH, PN_OUTPUT, PN_FREQ_SCALE, PN_COUNT };
    static constexpr const char* kClassName = "ug_filter_1pole";
    // Shared by the low-pass and the high-pass class.
    template <class M>
    static constexpr auto BasePins()
    {
        using F = ug_filter_1pole;
        return std::array{
            AudioIn<M>(PN_SIGNAL, u"Signal", &F::signal_, u"0", IO_LINEAR_INPUT),
            AudioIn<M>(PN_PITCH, u"Pitch", &F::pitch_, u"5", IO_AUDIO_NONLINEAR,
                       u"Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable"),
            AudioOut<M>(PN_OUTPUT, u"Output", &F::output_),
            FreqScaleIn<M>(PN_FREQ_SCALE, &F::freq_scale_, IO_AUDIO_NONLINEAR),
        };
    }
    static constexpr auto Pins() { return BasePins<ug_filter_1pole>(); }
    static constexpr ModuleTypeRecord kType{u"1 Pole LP", NAME_ONE_POLE_LP, GROUP_FILTERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    static constexpr const char16_t* kTableName = u"1 pole l";
    // The lowest cutoff, as a fraction of the sample rate: below it the
    // pole exp(-2 pi f / sr) rounds to 1 and the filter stops following
    // its input; at or below 0 Hz it leaves the unit circle.
    static constexpr float kMinFrequencyFraction = 1.0e-6f;

    ug_filter_1pole() = default;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The pole coefficient for a pitch (units of 10 V) under the current
    // "Freq Scale".
    float CoefficientFor(float pitch) const noexcept;
    float Coefficient() const noexcept { return a_; }
    bool IsLowPass() const noexcept { return low_pass_; }

protected:
    void SetHighPass() noexcept { low_pass_ = false; }

private:
    template <bool kLowPass, bool kModulated>
    void Run(int offset, int count) noexcept;
    void ProcessLowPass(int offset, int count) noexcept;
    void ProcessHighPass(int offset, int count) noexcept;
    void ProcessLowPassModulated(int offset, int count) noexcept;
    void ProcessHighPassModulated(int offset, int count) noexcept;
    void ChooseRoutine() noexcept;
    void UpdateCoefficient(float pitch) noexcept { a_ = CoefficientFor(pitch); }
    static void InitFromInput(ug_base* module);

    void ClearNonFiniteState() noexcept override;
    bool HasConverged(float x) const noexcept override;
    void SettleTo(float x) noexcept override;
    void WriteSteadyOutput(int offset, int count) noexcept override;
    std::span<const int> OutputPins() const noexcept override;

    int16_t freq_scale_ = kVoltPerOctave;
    bool low_pass_ = true;
    float y_ = 0.0f;
    float a_ = 0.0f;
    std::shared_ptr<ULookup> table_;
    float sample_rate_ = 44100.0f;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* output_ = nullptr;
};

class ug_filter_1pole_hp : public ug_module<ug_filter_1pole_hp, ug_filter_1pole> {
public:
    static constexpr const char* kClassName = "ug_filter_1pole_hp";
    static constexpr auto Pins() { return BasePins<ug_filter_1pole_hp>(); }
    static constexpr ModuleTypeRecord kType{u"1 Pole HP", NAME_ONE_POLE_HP, GROUP_FILTERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    ug_filter_1pole_hp() { SetHighPass(); }
};

static_assert(PinTableIsValid(ug_filter_1pole::Pins(), ug_filter_1pole::PN_COUNT));
static_assert(PinTableIsValid(ug_filter_1pole_hp::Pins(), ug_filter_1pole::PN_COUNT));
