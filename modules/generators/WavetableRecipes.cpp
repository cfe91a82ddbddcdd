#include "modules/generators/WavetableRecipes.h"

#include <algorithm>
#include <cmath>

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

// As a table stores a value: below 1e-20 in magnitude, 0 (no denormals).
float StoredValue(float x)
{
    return std::fabs(x) < 1e-20f ? 0.0f : x;
}

uint32_t TruncateIncrement(double x)
{
    return static_cast<uint32_t>(std::clamp(x, 0.0, 4294967295.0));
}

}  // namespace

std::vector<WavetableValues> ComputeWavetableSet(WaveRecipe recipe, bool smoothing)
{
    const Recipe r = MakeRecipe(recipe);
    const int count = static_cast<int>(r.harmonics.size());
    const int top = r.harmonics.back();

    // sin(n x) and cos(n x) at x = 2 pi / 512 for every product n = h k the
    // tables need; h k c is exact in long double, so this is what summing
    // sin(h x_k) directly gives.
    // The angle-sum recurrence, started afresh from the library's sine every
    // kReseed values, stays far inside a float's rounding and is many times
    // faster than a long double sine for each value.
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
    std::vector<WavetableValues> built;
    std::vector<float> weights(static_cast<size_t>(count));
    for (int v = 0; v < count;) {
        int next = count;
        if (v != count - 1) {
            const double u = r.harmonics[static_cast<size_t>(v)] * half_octave;
            next = v + 1;
            while (next < count - 1 && r.harmonics[static_cast<size_t>(next)] < u) ++next;
        }
        WavetableValues table;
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
            table.values[static_cast<size_t>(k)] = StoredValue(static_cast<float>(sum));
        }
        built.push_back(std::move(table));
        v = next;
    }
    built.back().minIncrement = 0;
    built.back().switchDownIncrement = 0;
    std::reverse(built.begin(), built.end());
    return built;
}
