#pragma once
#include <vector>

#include "engine/GrowingInputModule.h"
#include "engine/ug_base.h"

// "Float Adder2": sums any number of audio wires. Static inputs are folded
// into one constant when stream states change; with no streaming input the
// adder holds the constant for one engine block and sleeps.
class ug_adder2 : public ug_base, public GrowingInputModule {
public:
    enum Pin { PN_OUT = 0, PN_IN = 1 };

    static ug_base* CreateInstance() { return new ug_adder2(); }
    ug_base* Create() override { return new ug_adder2(); }
    const char* GetClassName() const override { return "ug_adder2"; }

    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;
    void ListPins(PinList& pins) override;
    void Open() override;

    // GUI thread, while the graph is built: a further source of "In".
    void AddInput(UPlug* source) override;

    float ConstantSum() const noexcept { return constant_sum_; }

protected:
    void Hold(int offset, int count);
    void PlainSum(int offset, int count);
    void SumWithConstant(int offset, int count);

    float constant_sum_ = 0.0f;
    std::vector<float*> streaming_;   // sized at open to the input count
    float* output_ = nullptr;
    int last_streaming_ = -1;
};
