#pragma once
#include "engine/ug_module.h"
#include "modules/generators/ug_envelope.h"
#include "registry/ModuleTypeRecord.h"

// "ADSR": attack to 10 V at the "Attack" rate, decay to "Sustain" at the
// "Decay" rate and hold there while the gate is high, release to 0 at the
// "Release" rate. Rates: 0 V quickest (9.8 ms full scale), 10 V slowest.
class ug_adsr : public ug_module<ug_adsr, ug_envelope> {
public:
    enum Pin { PN_GATE, PN_ATTACK, PN_DECAY, PN_SUSTAIN, PN_RELEASE, PN_OVERALL_LEVEL, PN_SIGNAL_OUT, PN_COUNT };
    enum Segment : int16_t { kAttack, kDecay, kRelease, kSegmentCount };
    static constexpr const char* kClassName = "ug_adsr";
    static constexpr auto Pins()
    {
        using M = ug_adsr;
        // The envelope engine finds its buffers by pin name.
        auto in = [](int id, const char16_t* name, const char16_t* default_text, const char16_t* hint) {
            return ModulePin<M>{id,
                                {.name = name,
                                 .datatype = DT_FSAMPLE,
                                 .default_text = default_text,
                                 .flags = IO_AUDIO_NONLINEAR,
                                 .notes = hint}};
        };
        return std::array{
            in(PN_GATE, u"Gate", u"1", u"Triggers the Attack phase when greater then 0 V "),
            in(PN_ATTACK, u"Attack", u"0", u"Controls the rate of the attack, 0 V is quickest, 10 V slowest"),
            in(PN_DECAY, u"Decay", u"5", u"The Decay rate"),
            in(PN_SUSTAIN, u"Sustain", u"7", u"The 'hold' level, while the gate is high (key is down)"),
            in(PN_RELEASE, u"Release", u"4", u"The Release rate"),
            in(PN_OVERALL_LEVEL, u"Overall Level", u"10",
               u"Controls the overall output level.  Handy for adding Velocity sensitivity"),
            ModulePin<M>{PN_SIGNAL_OUT,
                         {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"0"}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"ADSR", NAME_ADSR, GROUP_MISC, MI_STRUCTURE_VIEW, &CreateInstance};

    ug_adsr();
    void Open() override;
};

static_assert(PinTableIsValid(ug_adsr::Pins(), ug_adsr::PN_COUNT));
