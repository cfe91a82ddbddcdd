#pragma once
#include "engine/ug_adder2.h"
#include "registry/ModuleTypeRecord.h"

// "Voice Combiner": an adder where the voices of a polyphonic part meet the
// monophonic part. Voice marking stops here, so every voice's copy of the
// module upstream wires into this one adder and the output is their sum.
class ug_voice_combiner : public ug_module<ug_voice_combiner, ug_adder2> {
public:
    static constexpr const char* kClassName = "ug_voice_combiner";
    static constexpr auto Pins() { return BasePins<ug_voice_combiner>(); }
    static constexpr ModuleTypeRecord kType{u"Voice Combiner", NAME_VOICE_COMBINER, GROUP_SPECIAL, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    ug_voice_combiner() { flags |= UGF_BARRIER; }
};
