#pragma once
#include <cstdint>

#include "engine/ModulePins.h"

// The "Freq Scale" setting of pitched generators and filters: 1 V per octave
// (5 V = 440 Hz) or 1 V per kHz.
enum FreqScale : int16_t { kVoltPerOctave = 0, kVoltPerKhz = 1 };

// The list text of every "Freq Scale" pin (it ends in a blank).
inline constexpr const char16_t* kFreqScaleList = u"1 Volt/Octave, 1 Volt/kHz ";
inline constexpr const char16_t* kFreqScaleHint = u"Switches between 1 Volt per Octave or 1 Volt per kHz response.";

// The minimised "Freq Scale" choice of a pitched module.
template <class M>
constexpr ModulePin<M> FreqScaleIn(int id, int16_t M::*setting, uint32_t extra_flags = 0)
{
    return {id,
            {.name = u"Freq Scale",
             .datatype = DT_ENUM,
             .default_text = u"0",
             .enum_list = kFreqScaleList,
             .flags = IO_MINIMISED | extra_flags,
             .notes = kFreqScaleHint},
            setting};
}
