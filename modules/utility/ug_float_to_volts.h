#pragma once
#include <cstdint>

#include "engine/ramped_output.h"
#include "engine/ug_base.h"
#include "engine/ug_module.h"

// "FloatToVolts": a float value (volts) on "Float In" becomes the audio
// level of "Volts Out" (units of 10 V), gliding to each new value by
// "Smoothing"; the module sleeps while the level holds. Registered by a
// static record: its plugs are made from the record and bound to the
// fields through BindPlugVariable.
class ug_float_to_volts : public ug_module<ug_float_to_volts> {
public:
    enum Pin { PN_SMOOTHING, PN_FLOAT_IN, PN_VOLTS_OUT, PN_COUNT };
    enum Smoothing : int16_t { kNone = 0, kFast = 1, kSmooth = 2 };
    static constexpr int kFastGlide = 4;
    static constexpr const char* kClassName = "ug_float_to_volts";
    static constexpr auto Pins()
    {
        using M = ug_float_to_volts;
        return std::array{
            ModulePin<M>{PN_SMOOTHING,
                         {.name = u"Smoothing",
                          .datatype = DT_ENUM,
                          .default_text = u"2",
                          .enum_list = u"None,Fast (4 samp),Smooth (30ms)"},
                         &M::smoothing_},
            ModulePin<M>{PN_FLOAT_IN, {.name = u"Float In", .datatype = DT_FLOAT}, &M::float_in_},
            ModulePin<M>{PN_VOLTS_OUT, {.name = u"Volts Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}},
        };
    }

    ug_float_to_volts();

    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void Open() override;
    void BindPlugVariable(int pin_id, UPlug* plug) override;

    // Samples of a glide for a smoothing choice.
    static int GlideLength(int smoothing, float sample_rate) noexcept;

private:
    void Ramp(int offset, int count) noexcept;

    float float_in_ = 0.0f;
    ramped_output output_;
    int16_t smoothing_ = kSmooth;
};

static_assert(PinTableIsValid(ug_float_to_volts::Pins(), ug_float_to_volts::PN_COUNT));
