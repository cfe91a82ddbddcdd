#pragma once
// The audio-side twin of a patch parameter, found by its handle in the
// audio master's handle map. Audio thread only.
#include "engine/dsp_msg_target.h"

class dsp_patch_parameter_base : public dsp_msg_target {
public:
    // Normalised value 0 to 1, effective from the start of the current
    // host block.
    virtual void SetNormalized(float value) noexcept = 0;
};
