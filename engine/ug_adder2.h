#pragma once
#include <vector>

#include "engine/GrowingInputModule.h"
#include "engine/ug_module.h"

// "Float Adder2": sums any number of audio wires. Static inputs are folded
// into one constant when stream states change; with no streaming input the
// adder holds the constant for one engine block and sleeps.
class ug_adder2 : public ug_module<ug_adder2>, public GrowingInputModule {
public:
    enum Pin { PN_OUT, PN_IN, PN_COUNT };
    static constexpr const char* kClassName = "ug_adder2";
    template <class M>
    static constexpr auto BasePins()
    {
        return std::array{
            AudioOut<M>(PN_OUT, u"Out", &M::output_),
            ModulePin<M>{PN_IN,
                         {.name = u"In",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .flags = IO_LINEAR_INPUT | IO_GROWING_INPUT}},
        };
    }
    static constexpr auto Pins() { return BasePins<ug_adder2>(); }

    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void Open() override;

    // GUI thread, while the graph is built: a further source of "In".
    void AddInput(UPlug* source) override;

    float ConstantSum() const noexcept { return constant_sum_; }

protected:
    void Hold(int offset, int count) noexcept;
    void PlainSum(int offset, int count) noexcept;
    void SumWithConstant(int offset, int count) noexcept;

    float constant_sum_ = 0.0f;
    std::vector<float*> streaming_;  // sized at open to the input count
    float* output_ = nullptr;
    int last_streaming_ = -1;
};

static_assert(PinTableIsValid(ug_adder2::Pins(), ug_adder2::PN_COUNT));
