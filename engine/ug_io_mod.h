#pragma once
#include "engine/ug_base.h"

// The module inside a container whose pins are the container's connections to
// the level above; also the source of constant values set on unwired inputs.
class ug_io_mod : public ug_base {
public:
    ug_io_mod();
    static ug_base* CreateInstance() { return new ug_io_mod(); }
    ug_base* Create() override { return new ug_io_mod(); }
    const char* GetClassName() const override { return "ug_io_mod"; }
    void ListPins(PinList& pins) override;
    void Open() override;
};
