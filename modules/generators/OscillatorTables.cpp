#include "modules/generators/OscillatorTables.h"

#include <algorithm>
#include <cmath>

#include "engine/ug_base.h"
#include "platform/text/CString.h"

namespace {

constexpr int kSawHarmonics = 256;
constexpr int kTriangleTopHarmonic = 255;
constexpr double kSawFactor = 0.64;
constexpr double kTriangleFactor = 0.81;
constexpr double kHalfAmplitude = 0.5;
// 2 pi as the single-precision constant the tables are sampled with.
constexpr long double kTwoPiSingle = 6.2831854820251465L;
constexpr double kNyquistIncrement = 2147483648.0;  // 2^31
constexpr double kPhaseCycle = 4294967296.0;        // 2^32

struct Recipe {
    std::vector<int> harmonics;  // ascending harmonic numbers
    std::vector<long double> amplitudes;
    bool cosine = false;
};

Recipe MakeRecipe(WaveRecipe recipe)
{
    Recipe r;
    switch (recipe) {
    case WaveRecipe::kSine:
    case WaveRecipe::kCosine:
        r.harmonics = {1};
        r.amplitudes = {kHalfAmplitude};
        r.cosine = recipe == WaveRecipe::kCosine;
        break;
    case WaveRecipe::kSaw:
        // A ramp rising from -0.5 to +0.5 with its jump at phase 0.
        for (int m = 1; m <= kSawHarmonics; ++m) {
            r.harmonics.push_back(m);
            r.amplitudes.push_back(-1.0L / m * kSawFactor * kHalfAmplitude);
        }
        break;
    case WaveRecipe::kTriangle:
        // Starts at 0, +0.5 at a quarter cycle, -0.5 at three quarters.
        for (int n = 1; n <= kTriangleTopHarmonic; n += 2) {
            const long double sign = (n % 4 == 1) ? 1.0L : -1.0L;
            r.harmonics.push_back(n);
            r.amplitudes.push_back(sign / (static_cast<long double>(n) * n) * kTriangleFactor * kHalfAmplitude);
        }
        break;
    }
    return r;
}

// The Hamming-style roll-off of a table whose top harmonic is harmonic
// number `top_index` of the recipe (0-based), each step in single precision.
float SmoothingWeight(int harmonic, int top_index)
{
    const float pi = 3.14159265358979f;
    const float angle = pi * static_cast<float>(harmonic - 1);
    const float ratio = angle / static_cast<float>(top_index + 1);
    const float c = std::cos(ratio);
    const float scaled = 0.46f * c;
    return 0.54f + scaled;
}

uint32_t TruncateIncrement(double x)
{
    return static_cast<uint32_t>(std::clamp(x, 0.0, 4294967295.0));
}

}  // namespace

WavetableSet BuildWavetableSet(WaveRecipe recipe, bool smoothing)
{
    const Recipe r = MakeRecipe(recipe);
    const int count = static_cast<int>(r.harmonics.size());
    const int top = r.harmonics.back();

    // sin(n x) and cos(n x) at x = 2 pi / 512 for every product n = h k the
    // tables need; h k c is exact in long double, so this is what summing
    // sin(h x_k) directly gives.
    // The angle-sum recurrence, started afresh from the library's sine every
    // kReseed values, stays far inside a float's rounding and is many times
    // faster than a long double sine for each value (this runs at load).
    const long double step = kTwoPiSingle / kWaveCycleSteps;
    const auto direct = [&r, step](size_t n) {
        const long double angle = static_cast<long double>(n) * step;
        return r.cosine ? std::cos(angle) : std::sin(angle);
    };
    constexpr size_t kReseed = 256;
    const long double twice_cos_step = 2.0L * std::cos(step);
    std::vector<long double> wave(static_cast<size_t>(top) * kWaveTableEntries + 1);
    for (size_t n = 0; n < wave.size(); ++n)
        wave[n] = n % kReseed < 2 ? direct(n) : twice_cos_step * wave[n - 1] - wave[n - 2];

    const double half_octave = std::exp(std::log(2.0) * 6.0 / 12.0);
    const double half_step_down = 1.0 / std::exp(std::log(2.0) / 12.0);
    const double two_steps_down = 1.0 / std::exp(2.0 * std::log(2.0) / 12.0);

    // Built from the fewest harmonics up; the set lists them the other way.
    WavetableSet built;
    std::vector<float> weights(static_cast<size_t>(count));
    for (int v = 0; v < count;) {
        int next = count;
        if (v != count - 1) {
            const double u = r.harmonics[static_cast<size_t>(v)] * half_octave;
            next = v + 1;
            while (next < count - 1 && r.harmonics[static_cast<size_t>(next)] < u) ++next;
        }
        Uwavetable table;
        table.SetSize(kWaveTableEntries);
        const double max_increment = kNyquistIncrement / r.harmonics[static_cast<size_t>(v)] * two_steps_down;
        table.maxIncrement = TruncateIncrement(max_increment);
        if (!built.empty()) {
            built.back().minIncrement = table.maxIncrement;
            built.back().switchDownIncrement = TruncateIncrement(max_increment * half_step_down);
        }
        for (int j = 0; j <= v; ++j)
            weights[static_cast<size_t>(j)] =
                smoothing ? SmoothingWeight(r.harmonics[static_cast<size_t>(j)], v) : 1.0f;
        for (int k = 0; k < kWaveTableEntries; ++k) {
            long double sum = 0.0L;
            for (int j = v; j >= 0; --j) {
                const size_t n = static_cast<size_t>(r.harmonics[static_cast<size_t>(j)]) * static_cast<size_t>(k);
                sum += weights[static_cast<size_t>(j)] * r.amplitudes[static_cast<size_t>(j)] * wave[n];
            }
            table.SetValue(k, static_cast<float>(sum));
        }
        table.initialised = true;
        built.push_back(std::move(table));
        v = next;
    }
    built.back().minIncrement = 0;
    built.back().switchDownIncrement = 0;
    std::reverse(built.begin(), built.end());
    return built;
}

const WavetableSet& SineWaveSet()
{
    static const WavetableSet set = BuildWavetableSet(WaveRecipe::kSine, false);
    return set;
}

const WavetableSet& SmoothSawWaveSet()
{
    static const WavetableSet set = BuildWavetableSet(WaveRecipe::kSaw, true);
    return set;
}

const WavetableSet& PlainSawWaveSet()
{
    static const WavetableSet set = BuildWavetableSet(WaveRecipe::kSaw, false);
    return set;
}

const WavetableSet& TriangleWaveSet()
{
    static const WavetableSet set = BuildWavetableSet(WaveRecipe::kTriangle, false);
    return set;
}

const WavetableSet& CosineWaveSet()
{
    static const WavetableSet set = BuildWavetableSet(WaveRecipe::kCosine, true);
    return set;
}

const Uwavetable& SilentWaveTable()
{
    static const Uwavetable silent = [] {
        Uwavetable t;
        t.SetSize(kWaveTableEntries);
        t.initialised = true;
        t.maxIncrement = 0xFFFFFFFFu;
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
        const float n =
            static_cast<float>(i * static_cast<double>(0.1f) * (1.0 / kWaveCycleSteps) + static_cast<double>(0.8f));
        const float octaves = static_cast<float>(static_cast<double>(n) * 10.0 - 5.0);
        const float ratio = static_cast<float>(std::exp2(static_cast<double>(octaves)));
        const float hz = ratio * 440.0f;
        const auto increment = static_cast<int64_t>(static_cast<double>(hz) * kPhaseCycle / rate + 0.5);
        table.SetValue(i, static_cast<int32_t>(static_cast<uint32_t>(increment)));
    }
    table.initialised = true;
}

std::shared_ptr<ULookup_Integer> GetOscPitchTable(ug_base& module)
{
    const float rate = module.GetSampleRate();
    std::shared_ptr<ULookup_Integer> table;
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
    const int shift = static_cast<int>(octave) - kTableOctave;
    if (shift == 0) return inc;
    if (shift > 0) {
        if (shift > kMaxShiftUp || (static_cast<uint64_t>(inc) << shift) > 0xFFFFFFFFull) return 0xFFFFFFFFu;
        return inc << shift;
    }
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
    return static_cast<uint32_t>(hz * kPhaseCycle / rate + 0.5);
}
