/*
 * Supplies the wavetable oscillators with read-only tables and turns a pitch into a 32-bit phase
 * increment. Each set accessor converts its stored values once, inside a function-local static,
 * and returns a reference to it from then on. Pitch conversion depends on the sample rate:
 * GetOscPitchTable fetches the shared table and has FillOscPitchTable compute one octave of
 * increments if it is still unfilled. OctavePitchToIncrement interpolates in that octave and
 * shifts the result to the others, while KhzPitchToIncrement works without a table.
 */
#include "modules/generators/OscillatorTables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>

#include "engine/ug_base.h"
#include "modules/generators/WavetableData.h"
#include "platform/text/CString.h"

namespace {

constexpr double kPhaseCycle = 4294967296.0;  // 2^32

// The three limits are all plain 32-bit numbers, in the order switch-down, max, min, so swapped
// arguments would compile unnoticed. The values are copied, so the caller may reuse its buffer; it
// must hold at least kWaveTableEntries floats.
Uwavetable MakeTable(const float* values, uint32_t switch_down, uint32_t max, uint32_t min)
{
    Uwavetable table;
    table.SetSize(kWaveTableEntries);
    std::copy_n(values, kWaveTableEntries, table.Data());
    table.switchDownIncrement = switch_down;
    table.maxIncrement = max;
    table.minIncrement = min;
    table.initialised = true;
    return table;
}

// The set the build stored for the recipe.
WavetableSet StoredSet(WaveRecipe recipe, bool smoothing)
{
    const std::span<const StoredWavetable> stored = StoredWavetableSet(recipe, smoothing);
    WavetableSet set;
    set.reserve(stored.size());
    std::array<float, kWaveTableEntries> values;
    for (const StoredWavetable& t : stored) {
        // The stored words are bit patterns of floats, so no decimal rounding comes in between.
        std::transform(t.bits.begin(), t.bits.end(), values.begin(),
                       [](uint32_t b) { return std::bit_cast<float>(b); });
        set.push_back(MakeTable(values.data(), t.switchDownIncrement, t.maxIncrement, t.minIncrement));
    }
    return set;
}

}  // namespace

WavetableSet BuildWavetableSet(WaveRecipe recipe, bool smoothing)
{
    WavetableSet set;
    for (const WavetableValues& t : ComputeWavetableSet(recipe, smoothing))
        set.push_back(MakeTable(t.values.data(), t.switchDownIncrement, t.maxIncrement, t.minIncrement));
    return set;
}

const WavetableSet& SineWaveSet()
{
    static const WavetableSet set = StoredSet(WaveRecipe::kSine, false);
    return set;
}

const WavetableSet& SmoothSawWaveSet()
{
    static const WavetableSet set = StoredSet(WaveRecipe::kSaw, true);
    return set;
}

const WavetableSet& PlainSawWaveSet()
{
    static const WavetableSet set = StoredSet(WaveRecipe::kSaw, false);
    return set;
}

const WavetableSet& TriangleWaveSet()
{
    static const WavetableSet set = StoredSet(WaveRecipe::kTriangle, false);
    return set;
}

const WavetableSet& CosineWaveSet()
{
    // This set takes the smoothed weighting, unlike the sine and triangle sets.
    static const WavetableSet set = StoredSet(WaveRecipe::kCosine, true);
    return set;
}

const Uwavetable& SilentWaveTable()
{
    static const Uwavetable silent = [] {
        Uwavetable t;
        t.SetSize(kWaveTableEntries);
        t.initialised = true;
        t.maxIncrement = 0xFFFFFFFFu;
        // The range starts where the sine set's first table ends. This call also builds the sine
        // set if nothing has used it yet.
        t.minIncrement = t.switchDownIncrement = SineWaveSet().front().maxIncrement;
        return t;
    }();
    return silent;
}

// ---------------------------------------------------------------- pitch

void FillOscPitchTable(ULookup_Integer& table, float sample_rate)
{
    table.SetSize(kWaveTableEntries);
    const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
    for (int i = 0; i < kWaveTableEntries; ++i) {
        // Entry 0 gives 0.8, which is 3 octaves above 440 Hz or 3520 Hz; at 44100 Hz its increment
        // is about 342.8 million.
        const float n =
            static_cast<float>(i * static_cast<double>(0.1f) * (1.0 / kWaveCycleSteps) + static_cast<double>(0.8f));
        const float octaves = static_cast<float>(static_cast<double>(n) * 10.0 - 5.0);
        const float ratio = static_cast<float>(std::exp2(static_cast<double>(octaves)));
        const float hz = ratio * 440.0f;
        const auto increment = static_cast<int64_t>(static_cast<double>(hz) * kPhaseCycle / rate + 0.5);
        // Increments of 2^31 and more turn negative in the signed table; the reader casts them
        // back to unsigned.
        table.SetValue(i, static_cast<int32_t>(static_cast<uint32_t>(increment)));
    }
    table.initialised = true;
}

std::shared_ptr<ULookup_Integer> GetOscPitchTable(ug_base& module)
{
    const float rate = module.GetSampleRate();
    std::shared_ptr<ULookup_Integer> table;
    // The rate is passed as a whole number, so rates that differ only in their fraction ask for
    // the same table.
    module.GetSharedIntegerLookup(CString(kOscPitchTableName), table, static_cast<int>(rate), kWaveTableEntries);
    if (!table->initialised) FillOscPitchTable(*table, rate);
    return table;
}

uint32_t OctavePitchToIncrement(float pitch, const int32_t* t) noexcept
{
    // Volts relative to 8 V, with the fraction quantised to 2^-32 as the sum
    // with 1.5 * 2^20 leaves it in double precision. Beyond +-2^19 V the
    // shift rules below decide anyway.
    constexpr double kQuantiser = 1572864.0;
    constexpr double kRange = 524288.0;
    const double volts = 10.0 * static_cast<double>(pitch);
    if (!(volts > -kRange)) return 0;  // also NaN
    if (!(volts < kRange)) return 0xFFFFFFFFu;
    // The sum lies between 2^20 and 2^21, where doubles are 2^-32 apart, so the addition itself
    // rounds. Simplifying the expression away would lose that.
    const double q = (volts + kQuantiser) - kQuantiser;
    const double octave = std::floor(q);
    const auto fraction = static_cast<uint32_t>((q - octave) * kPhaseCycle);
    const uint32_t idx = fraction >> kWaveFractionBits;
    const int64_t r = fraction & kWaveFractionMask;
    const auto lo = static_cast<uint32_t>(t[idx]);
    const auto hi = static_cast<uint32_t>(t[idx + 1]);
    const int64_t diff = static_cast<int64_t>(hi) - static_cast<int64_t>(lo);
    const uint32_t inc = lo + static_cast<uint32_t>((r * diff) >> kWaveFractionBits);

    // The table covers 8 V to 9 V; other octaves shift it.
    constexpr int kTableOctave = 8;
    constexpr int kMaxShiftUp = 8;
    // A pitch of 0.5 is 5 V: entry 0 is read and shifted right by 3, from 3520 Hz to 440 Hz.
    const int shift = static_cast<int>(octave) - kTableOctave;
    if (shift == 0) return inc;
    if (shift > 0) {
        if (shift > kMaxShiftUp || (static_cast<uint64_t>(inc) << shift) > 0xFFFFFFFFull) return 0xFFFFFFFFu;
        return inc << shift;
    }
    // Shifting a 32-bit value by 32 or more is undefined, so those octaves are answered here.
    if (-shift >= 32) return 0;
    return inc >> -shift;
}

uint32_t KhzPitchToIncrement(float pitch, float sample_rate) noexcept
{
    constexpr double kHzPerUnit = 10000.0;
    const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
    double hz = static_cast<double>(pitch) * kHzPerUnit;
    if (!(hz > 0.0)) hz = 0.0;  // also NaN
    if (hz > 0.5 * rate) hz = 0.5 * rate;
    // Half the rate gives exactly 2^31; 1000 Hz at 48000 Hz gives 89478485.
    return static_cast<uint32_t>(hz * kPhaseCycle / rate + 0.5);
}
