/*
 * Declares a clipper whose two limits are audio inputs like the signal, so they can change at
 * every sample. The pin table ties each pin to one of the buffer pointers below, and the two
 * private process functions read those pointers, while the public Clip holds the arithmetic they
 * share.
 */
#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Clipper": limits a signal between two voltages. Hi Limit is tested first,
// so it wins when the limits cross; a NaN input passes unchanged.
class ug_clipper : public ug_module<ug_clipper> {
public:
    // PN_COUNT stays last so that it equals the number of pins; a new pin needs an entry both here
    // and in Pins(), in the same order.
    enum Pin { PN_SIGNAL_IN, PN_HI_LIMIT, PN_LO_LIMIT, PN_SIGNAL_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_clipper";
    static constexpr auto Pins()
    {
        using M = ug_clipper;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal In", &M::signal_, u"0", IO_AUDIO_NONLINEAR),
            AudioIn<M>(PN_HI_LIMIT, u"Hi Limit", &M::hi_, u"5", IO_AUDIO_NONLINEAR,
                       u"Clips any input signal above this voltage"),
            ModulePin<M>{PN_LO_LIMIT,
                         {.name = u"Lo Limit",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"-2",
                          .enum_list = u"-100, 0, 0, -10",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Clips any input signal below this voltage"},
                         &M::lo_},
            ModulePin<M>{PN_SIGNAL_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &M::out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Clipper", NAME_CLIPPER, GROUP_EFFECTS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // With hi = 0.5 and lo = -0.2, 0.7 gives 0.5 and -0.3 gives -0.2. With crossed limits hi = 0.1
    // and lo = 0.4, 0.3 gives 0.1, but 0.05 passes the first test and gives 0.4. A NaN limit fails
    // its comparison and so does not limit.
    static constexpr float Clip(float x, float hi, float lo) noexcept { return x > hi ? hi : (x < lo ? lo : x); }

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    void ProcessRun(int offset, int count) noexcept;
    void ProcessStatic(int offset, int count) noexcept;

    // Null until the pins are bound; the process functions do not test them, so they are installed
    // only after AllBound has succeeded.
    float* signal_ = nullptr;
    float* hi_ = nullptr;
    float* lo_ = nullptr;
    float* out_ = nullptr;
};

static_assert(PinTableIsValid(ug_clipper::Pins(), ug_clipper::PN_COUNT));
