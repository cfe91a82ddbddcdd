#pragma once
#include "engine/LogicLevel.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Monostable": a 5 V pulse on each rising edge of its input, as long as
// "Pulse Length" says (10 V = 1 second, at least one sample). It does not
// retrigger: edges during a pulse are ignored. Each change of the output is
// announced as ST_STATIC at its sample.
class ug_monostable : public ug_module<ug_monostable> {
public:
    enum Pin { PN_SIGNAL_IN, PN_PULSE_LENGTH, PN_SIGNAL_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_monostable";
    static constexpr auto Pins()
    {
        using M = ug_monostable;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_AUDIO_NONLINEAR),
            AudioIn<M>(PN_PULSE_LENGTH, u"Pulse Length", &M::length_, u"0.1", IO_AUDIO_NONLINEAR,
                       u"10 Volt = 1 Second"),
            ModulePin<M>{PN_SIGNAL_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &M::out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Monostable", NAME_MONOSTABLE, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // The longest pulse, in samples (about 6.8 hours at 44.1 kHz): a huge or
    // infinite length is cut here rather than wrapping the sample clock.
    static constexpr float kLongestPulse = 1073741824.0f;  // 2^30

    // The pulse length in samples for a "Pulse Length" sample at a rate.
    static uint32_t PulseSamples(float sample_rate, float length) noexcept;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    void Run(int offset, int count) noexcept;
    // At time t, with the inputs at buffer position `position`.
    void CheckTrigger(uint32_t t, int position) noexcept;
    void EndPulse(uint32_t t) noexcept;
    static void AnnounceOutput(ug_base* module);
    static void EndPulseNow(ug_base* module);

    float* in_ = nullptr;
    float* length_ = nullptr;
    float* out_ = nullptr;
    bool pulse_ = false;     // a pulse runs
    uint32_t end_time_ = 0;  // its end, absolute sample time
    bool level_ = false;
    float value_ = kLogicFalse;
    int input_state_ = ST_STOP;
};

static_assert(PinTableIsValid(ug_monostable::Pins(), ug_monostable::PN_COUNT));
