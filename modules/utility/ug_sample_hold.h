#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Sample and Hold": takes the Audio sample where Hold rises above 0 V (no
// hysteresis) and holds it until the next rise. The output's stream state
// follows Hold only.
class ug_sample_hold : public ug_module<ug_sample_hold> {
public:
    enum Pin { PN_AUDIO, PN_HOLD, PN_OUTPUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_sample_hold";
    static constexpr auto Pins()
    {
        using M = ug_sample_hold;
        return std::array{
            AudioIn<M>(PN_AUDIO, u"Audio", &M::audio_, u"8", IO_LINEAR_INPUT),
            AudioIn<M>(PN_HOLD, u"Hold", &M::hold_, u"8", IO_AUDIO_NONLINEAR, u"Freezes input signal on leading edge"),
            AudioOut<M>(PN_OUTPUT, u"Output", &M::out_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Sample and Hold", NAME_SAMPLE_AND_HOLD, GROUP_MODIFIERS,
                                            MI_STRUCTURE_VIEW, &CreateInstance};

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    void Run(int offset, int count) noexcept;
    void RunThenSleep(int offset, int count) noexcept;

    float* audio_ = nullptr;
    float* hold_ = nullptr;
    float* out_ = nullptr;
    bool armed_ = true;
    float held_ = 0.0f;
};

static_assert(PinTableIsValid(ug_sample_hold::Pins(), ug_sample_hold::PN_COUNT));
