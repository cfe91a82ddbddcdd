#pragma once
// The tables the wavetable oscillators share: the band-limited single-cycle
// sets (one per harmonic recipe), the silent table, the pitch table "osc
// pitch lookup", the conversion of a pitch voltage into a 32-bit phase
// increment, and the interpolated reading of a table at a phase.
//
// Phase: one cycle is 2^32; an increment of 2^31 is the Nyquist frequency.
// The sets hold increments, not frequencies, so their contents depend on
// neither the sample rate nor the project: the build computes them and they
// come in as constants, made into a set on first use and never changed
// afterwards, so instances at any rates read them on their own threads
// without a lock. Call the accessors while the engine is stopped (Open) so
// that the first use does not fall on the audio thread.
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LookupTable.h"
#include "modules/generators/FreqScale.h"
#include "modules/generators/WavetableRecipes.h"

class ug_base;

inline constexpr int kWaveFractionBits = 23;  // phase bits below the table index
inline constexpr uint32_t kWaveFractionMask = (1u << kWaveFractionBits) - 1;
// maxIncrement of a table holding the fundamental alone: its harmonic two
// half steps below the Nyquist frequency.
inline constexpr uint32_t kFundamentalMaxIncrement = 1913190429u;

// Index 0 holds the table with the most harmonics, the last the fundamental.
using WavetableSet = std::vector<Uwavetable>;

// Builds a set from scratch (ComputeWavetableSet); `smoothing` rolls the
// upper harmonics of each table off (the "Smooth Peaks" weighting).
WavetableSet BuildWavetableSet(WaveRecipe recipe, bool smoothing);

// The process-wide sets, from the values the build computed, and the silent
// table (made on first call, then read-only).
const WavetableSet& SineWaveSet();
const WavetableSet& SmoothSawWaveSet();
const WavetableSet& PlainSawWaveSet();
const WavetableSet& TriangleWaveSet();
const WavetableSet& CosineWaveSet();
const Uwavetable& SilentWaveTable();

// Interpolated reading of a 514-entry table at a phase: index = top 9 bits,
// fraction = the 23 bits below, made as the float in [1, 2) whose mantissa
// they are, minus 1.
inline float ReadWaveTable(const float* table, uint32_t phase) noexcept
{
    const uint32_t i = phase >> kWaveFractionBits;
    const float fraction = std::bit_cast<float>((phase & kWaveFractionMask) | 0x3F800000u) - 1.0f;
    return table[i] + (table[i + 1] - table[i]) * fraction;
}

// --- the pitch table and pitch conversion ---

inline constexpr const char16_t* kOscPitchTableName = u"osc pitch lookup";

// Entry i is the increment of 8 V + i/512 V (3520 Hz to 7040 Hz) at the rate.
void FillOscPitchTable(ULookup_Integer& table, float sample_rate);
// The plug-in instance's pitch table for the module's sample rate, filled
// when the registry hands it out unfilled (GUI thread, engine stopped).
std::shared_ptr<ULookup_Integer> GetOscPitchTable(ug_base& module);

// 1 V per octave: a pitch in units of 10 V (5 V = 440 Hz) to an increment,
// through the pitch table and integer shifts. NaN gives 0; pitches of 17 V
// or more give 0xFFFFFFFF, below -23 V 0.
uint32_t OctavePitchToIncrement(float pitch, const int32_t* pitch_table) noexcept;
// 1 V per kHz: pitch x 10000 Hz held to 0 .. half the rate (NaN: 0).
uint32_t KhzPitchToIncrement(float pitch, float sample_rate) noexcept;

inline uint32_t PitchToIncrement(float pitch, int16_t freq_scale, const int32_t* pitch_table,
                                 float sample_rate) noexcept
{
    return freq_scale == kVoltPerKhz ? KhzPitchToIncrement(pitch, sample_rate)
                                     : OctavePitchToIncrement(pitch, pitch_table);
}
