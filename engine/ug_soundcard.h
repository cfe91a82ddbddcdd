#pragma once
#include "engine/ug_base.h"

// Sound-card ports that do no audio work in the plug-in: they exist so that
// projects holding them load and run. "Sound In" produces no signal, "Sound
// Out" consumes its inputs without output.
class ug_soundcard_in_base : public ug_base {
public:
    ug_base* Create() override { return new ug_soundcard_in_base(); }
};

class ug_soundcard_out_base : public ug_base {
public:
    ug_base* Create() override { return new ug_soundcard_out_base(); }
};

class ug_soundcard_in : public ug_soundcard_in_base {
public:
    static ug_base* CreateInstance() { return new ug_soundcard_in(); }
    ug_base* Create() override { return new ug_soundcard_in(); }
    const char* GetClassName() const override { return "ug_soundcard_in"; }
    void ListPins(PinList& pins) override;
};

class ug_soundcard_out : public ug_soundcard_out_base {
public:
    ug_soundcard_out() { flags |= UGF_BARRIER; }
    static ug_base* CreateInstance() { return new ug_soundcard_out(); }
    ug_base* Create() override { return new ug_soundcard_out(); }
    const char* GetClassName() const override { return "ug_soundcard_out"; }
    void ListPins(PinList& pins) override;
};
