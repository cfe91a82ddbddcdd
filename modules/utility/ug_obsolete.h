#pragma once
#include <cstdint>

#include "engine/ug_base.h"

// Module types kept only so that old patches load with their pins and
// wires: each says once per open that it is disabled and never processes.
class ug_obsolete : public ug_base {
public:
    void Open() override;

protected:
    // Values of the pins, never read.
    int16_t choice_ = 0;
    uint8_t other_ = 0;
};

// "Button": an old push button with MIDI control.
class ug_obs_UPushButton : public ug_obsolete {
public:
    static ug_base* CreateInstance() { return new ug_obs_UPushButton(); }
    ug_base* Create() override { return new ug_obs_UPushButton(); }
    const char* GetClassName() const override { return "ug_obs_UPushButton"; }
    void ListPins(PinList& pins) override;
};

// "Switch_obs": an old one-to-four switch.
class ug_obs_USwitch_v1 : public ug_obsolete {
public:
    static ug_base* CreateInstance() { return new ug_obs_USwitch_v1(); }
    ug_base* Create() override { return new ug_obs_USwitch_v1(); }
    const char* GetClassName() const override { return "ug_obs_USwitch_v1"; }
    void ListPins(PinList& pins) override;
};

// "Switch2_obs": an old four-to-one switch.
class ug_obs_USwitch2_v1 : public ug_obsolete {
public:
    static ug_base* CreateInstance() { return new ug_obs_USwitch2_v1(); }
    ug_base* Create() override { return new ug_obs_USwitch2_v1(); }
    const char* GetClassName() const override { return "ug_obs_USwitch2_v1"; }
    void ListPins(PinList& pins) override;
};
