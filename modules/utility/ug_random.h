#pragma once
#include "engine/ramped_output.h"
#include "engine/ug_module.h"
#include "modules/utility/RandomSource.h"
#include "registry/ModuleTypeRecord.h"

// "random": each true value on "Trigger in" (also a repeated one) jumps the
// output to a new random level, 0 V to 10 V in steps of 10/32767 V,
// announced as ST_STATIC at that sample.
class ug_random : public ug_module<ug_random> {
public:
    enum Pin { PN_TRIGGER_IN, PN_OUTPUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_random";
    static constexpr auto Pins()
    {
        using M = ug_random;
        return std::array{
            ModulePin<M>{
                PN_TRIGGER_IN,
                {.name = u"Trigger in", .datatype = DT_BOOL, .default_text = u"1", .flags = IO_AUDIO_NONLINEAR},
                &M::trigger_},
            ModulePin<M>{PN_OUTPUT, {.name = u"Output", .direction = DR_OUT, .datatype = DT_FSAMPLE}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"random", NAME_RANDOM, GROUP_SPECIAL, MI_STRUCTURE_VIEW, &CreateInstance};

    // The output level of a drawn integer (0 to 32767).
    static float Level(int r) noexcept { return static_cast<float>(r * kLevelStep); }
    static constexpr double kLevelStep = 3.0518509447574615e-05;  // 1 / 32767

    ug_random();
    // Before the engine starts: the sequence this module draws.
    void Seed(uint64_t seed) noexcept { random_ = RandomSource(seed); }

    void Open() override;
    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    void ProcessOutput(int offset, int count) noexcept;

    bool trigger_ = true;
    RandomSource random_;
    ramped_output output_;
};

static_assert(PinTableIsValid(ug_random::Pins(), ug_random::PN_COUNT));
