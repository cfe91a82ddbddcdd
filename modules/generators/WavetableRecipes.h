#pragma once
// The band-limited single-cycle tables of the wavetable oscillators as
// their harmonic recipes give them. Pure computation, without the engine:
// the build runs it once (tools/vnwavetables) and compiles the values in
// as constants, so that a process never computes them; the tests run it to
// check those constants.
#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kWaveCycleSteps = 512;    // samples of one cycle
inline constexpr int kWaveTableEntries = 514;  // plus two guard points

// Harmonic recipes of the sets.
enum class WaveRecipe : int { kSine = 0, kCosine = 1, kSaw = 2, kTriangle = 5 };

// One table: its entries and the increments that choose it (see Uwavetable).
struct WavetableValues {
    std::array<float, kWaveTableEntries> values{};
    uint32_t switchDownIncrement = 0;
    uint32_t maxIncrement = 0;
    uint32_t minIncrement = 0;
};

// A set, from the table with the most harmonics (index 0) to the one with
// the fundamental alone. `smoothing` rolls the upper harmonics of each
// table off (the "Smooth Peaks" weighting). Sums in long double: this takes
// milliseconds.
std::vector<WavetableValues> ComputeWavetableSet(WaveRecipe recipe, bool smoothing);
