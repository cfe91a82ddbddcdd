#pragma once
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Peak Follower": an envelope follower. "Signal Out" tracks the magnitude
// of "Signal in", rising with the time constant of "Attack" and falling
// with that of "Decay" (one millisecond per volt, 10 us at least). The
// output always streams.
class ug_peak_det : public ug_module<ug_peak_det> {
public:
    enum Pin { PN_SIGNAL_IN, PN_ATTACK, PN_DECAY, PN_SIGNAL_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_peak_det";
    static constexpr auto Pins()
    {
        using M = ug_peak_det;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_AUDIO_NONLINEAR, u"Input signal"),
            AudioIn<M>(PN_ATTACK, u"Attack", &M::attack_, u"8", IO_AUDIO_NONLINEAR,
                       u"Rate at which current_level rises to track input level"),
            AudioIn<M>(PN_DECAY, u"Decay", &M::decay_, u"7", IO_AUDIO_NONLINEAR,
                       u"Rate at which current_level falls to track input level"),
            AudioOut<M>(PN_SIGNAL_OUT, u"Signal Out", &M::out_, 0, u"current_level Signal"),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Peak Follower", NAME_PEAK_FOLLOWER, GROUP_MODIFIERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // The per-sample coefficient of a control value (units of 10 V).
    static float Coefficient(float control, float sample_rate) noexcept;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    template <bool kModulated>
    void Follow(int offset, int count) noexcept;

    float level_ = 0.0f;
    float* in_ = nullptr;
    float* attack_ = nullptr;
    float* decay_ = nullptr;
    float* out_ = nullptr;
    float attack_coefficient_ = 0.0f;
    float decay_coefficient_ = 0.0f;
};

static_assert(PinTableIsValid(ug_peak_det::Pins(), ug_peak_det::PN_COUNT));
