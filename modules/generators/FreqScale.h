#pragma once
#include <cstdint>

// The "Freq Scale" setting of pitched generators and filters: 1 V per octave
// (5 V = 440 Hz) or 1 V per kHz.
enum FreqScale : int16_t { kVoltPerOctave = 0, kVoltPerKhz = 1 };

// The list text of every "Freq Scale" pin (it ends in a blank).
inline constexpr const char16_t* kFreqScaleList = u"1 Volt/Octave, 1 Volt/kHz ";
inline constexpr const char16_t* kFreqScaleHint = u"Switches between 1 Volt per Octave or 1 Volt per kHz response.";
