#pragma once
#include <cstdint>
#include <memory>

#include "engine/LookupTable.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "VCA": multiplies "Signal" by a gain taken from "Volume" through one of
// four curves (exponential, linear, decibel, and the older decibel law of
// old patches). The curves below 10 V come from shared tables; above 10 V
// the formula runs. Picks its routine from the stream states of its two
// inputs; a static volume at or below 0, or a static signal of 0, gives a
// constant output and the module sleeps. Units of 10 V.
class ug_vca : public ug_module<ug_vca> {
public:
    enum Pin { PN_SIGNAL, PN_VOLUME, PN_OUTPUT, PN_RESPONSE_CURVE, PN_COUNT };
    enum Curve : int16_t { kDecibelOld = 0, kExponential = 1, kLinear = 2, kDecibel = 3 };
    static constexpr const char* kClassName = "ug_vca";
    static constexpr auto Pins()
    {
        using M = ug_vca;
        return std::array{
            AudioIn<M>(PN_SIGNAL, u"Signal", &M::signal_, u"0", IO_LINEAR_INPUT,
                       u"The 2 inputs are Multiplied (Ring Modulated). Then 'normalised' eg 5V multiplied by 2 V = "
                       u"1V, (5 * 2 ) / 10 "),
            AudioIn<M>(PN_VOLUME, u"Volume", &M::volume_, u"8", IO_AUDIO_NONLINEAR),
            AudioOut<M>(PN_OUTPUT, u"Output", &M::output_),
            ModulePin<M>{PN_RESPONSE_CURVE,
                         {.name = u"Response Curve",
                          .datatype = DT_ENUM,
                          .default_text = u"1",
                          .enum_list = u"Exponential=1,Linear,Decibel,Decibel (old)=0",
                          .notes = u"In db mode: 10V to 2V gives 0 to -40db, 2V to 0v gives -40db to -70db "
                                   u"(silence)"},
                         &M::curve_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"VCA", NAME_VCA, GROUP_MODIFIERS, MI_STRUCTURE_VIEW, &CreateInstance};

    // No curve gives more: above it a large "Volume" would overflow the
    // output (+120 dB).
    static constexpr float kMaxGain = 1.0e6f;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    bool RequiresPolyphony() const override;

    // The gain of control value x under a curve (any value not a curve
    // counts as Exponential): 0 for x at or below 0 or NaN, a linear fade
    // below 10 mV, at most kMaxGain.
    static float CurveGain(int16_t curve, float x) noexcept;
    float CalcGain(float x) const noexcept { return CurveGain(curve_, x); }
    float HeldGain() const noexcept { return held_gain_; }

private:
    void ProcessModulated(int offset, int count) noexcept;
    void ProcessLinear(int offset, int count) noexcept;
    void ProcessStaticVolume(int offset, int count) noexcept;
    void ProcessStatic(int offset, int count) noexcept;
    float ValueOf(int pin) const noexcept;

    float held_gain_ = 0.0f;
    int16_t curve_ = kExponential;
    std::shared_ptr<ULookup> exp_table_;
    std::shared_ptr<ULookup> old_db_table_;
    std::shared_ptr<ULookup> db_table_;
    const float* table_ = nullptr;  // the values of the current curve's table
    float* signal_ = nullptr;
    float* volume_ = nullptr;
    float* output_ = nullptr;
};

static_assert(PinTableIsValid(ug_vca::Pins(), ug_vca::PN_COUNT));
