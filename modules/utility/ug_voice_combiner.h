#pragma once
#include "engine/ug_adder2.h"

// "Voice Combiner": an adder where the voices of a polyphonic part meet the
// monophonic part. Voice marking stops here, so every voice's copy of the
// module upstream wires into this one adder and the output is their sum.
class ug_voice_combiner : public ug_adder2 {
public:
    ug_voice_combiner() { flags |= UGF_BARRIER; }
    static ug_base* CreateInstance() { return new ug_voice_combiner(); }
    ug_base* Create() override { return new ug_voice_combiner(); }
    const char* GetClassName() const override { return "ug_voice_combiner"; }
};
