#pragma once
#include "modules/utility/ug_math_base.h"

// "Ring Modulator" and "Level Adj": out = in1 * in2 (units of 10 V, so
// 5 V times 2 V gives 1 V).
class ug_multiplier : public ug_math_base {
public:
    ug_multiplier() { zero_rule_ = true; }
    static ug_base* CreateInstance() { return new ug_multiplier(); }
    ug_base* Create() override { return new ug_multiplier(); }
    const char* GetClassName() const override { return "ug_multiplier"; }

    void ListPins(PinList& pins) override;
    void ProcessBothStreaming(int offset, int count) override;
    void ProcessSecondStatic(int offset, int count) override;
    void ProcessFirstStatic(int offset, int count) override;
};
