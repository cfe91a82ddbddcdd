#pragma once
#include "engine/ug_base.h"

// "Fixed Values": constant outputs, one per pin the user adds, each holding
// the voltage typed for it on the document side. They are announced once at
// open; then the module sleeps.
class ug_fixed_values : public ug_base {
public:
    enum Pin { PN_SPARE_VALUE = 0 };

    static ug_base* CreateInstance() { return new ug_fixed_values(); }
    ug_base* Create() override { return new ug_fixed_values(); }
    const char* GetClassName() const override { return "ug_fixed_values"; }

    void ListPins(PinList& pins) override;
    void Open() override;
};
