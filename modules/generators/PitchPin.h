#pragma once
#include "engine/ModulePins.h"

// The "Pitch" input of the oscillators: 1 V per octave, 5 V = 440 Hz.
template <class M>
constexpr ModulePin<M> OscillatorPitchIn(int id, float* M::*buffer)
{
    return {id,
            {.name = u"Pitch",
             .datatype = DT_FSAMPLE,
             .default_text = u"5",
             .enum_list = u"100, 0, 10, 0",
             .flags = IO_AUDIO_NONLINEAR,
             .notes = u"1 Volt per Octave, 5V = Middle A"},
            buffer};
}
