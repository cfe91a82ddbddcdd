#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Comparator": "Hi Out Val" where Input A is strictly greater than Input B,
// else "Lo Out Val" (both in volts).
class ug_comparator : public ug_module<ug_comparator> {
public:
    enum Pin { PN_INPUT_A, PN_INPUT_B, PN_OUTPUT, PN_HI_OUT_VAL, PN_LO_OUT_VAL, PN_COUNT };
    static constexpr const char* kClassName = "ug_comparator";
    static constexpr auto Pins()
    {
        using M = ug_comparator;
        return std::array{
            AudioIn<M>(PN_INPUT_A, u"Input A", &M::a_, u"8", IO_AUDIO_NONLINEAR,
                       u"The 2 inputs are compared.  The output goes either high or low depending"),
            AudioIn<M>(PN_INPUT_B, u"Input B", &M::b_, u"8", IO_AUDIO_NONLINEAR),
            AudioOut<M>(PN_OUTPUT, u"Output", &M::out_),
            ModulePin<M>{PN_HI_OUT_VAL,
                         {.name = u"Hi Out Val", .datatype = DT_DOUBLE, .default_text = u"5", .flags = IO_MINIMISED},
                         &M::hi_out_},
            ModulePin<M>{PN_LO_OUT_VAL,
                         {.name = u"Lo Out Val", .datatype = DT_DOUBLE, .default_text = u"-5", .flags = IO_MINIMISED},
                         &M::lo_out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Comparator", NAME_COMPARATOR, GROUP_MODIFIERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // A level pin's volts as an output sample (single-precision 0.1).
    static float Level(double volts) noexcept { return static_cast<float>(volts * 0.1f); }

    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    // Inputs marked held are read once at the call's first sample.
    template <bool kHeldA, bool kHeldB>
    void Compare(int offset, int count) noexcept;
    void ProcessStatic(int offset, int count) noexcept;

    float* a_ = nullptr;
    float* b_ = nullptr;
    float* out_ = nullptr;
    double hi_out_ = 5.0;
    double lo_out_ = -5.0;
};

static_assert(PinTableIsValid(ug_comparator::Pins(), ug_comparator::PN_COUNT));
