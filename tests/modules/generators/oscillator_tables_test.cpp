// The band-limited sets, the silent table, the pitch table and the pitch
// conversion, against the harmonic recipes and formulas they are made from
// (computed here in double precision).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "modules/generators/OscillatorTables.h"

namespace {

constexpr double kTwoSteps = 0.8908987181403393;  // 2^(-2/12)
constexpr double kHalfStep = 0.9438743126816935;  // 2^(-1/12)

// The top harmonic of a table, read back from its maxIncrement.
int TopHarmonic(const Uwavetable& t)
{
    return static_cast<int>(std::lround(2147483648.0 * kTwoSteps / t.maxIncrement));
}

struct SetCase {
    const char* name;
    const WavetableSet& set;
    std::vector<int> tops;  // richest first
};

TEST(WaveTableSets, TablesHoldTheRecipeTopsAndChainTheirIncrements)
{
    const std::vector<int> saw = {256, 210, 148, 104, 73, 51, 36, 25, 17, 12, 8, 5, 3, 2, 1};
    const std::vector<int> triangle = {255, 231, 163, 115, 81, 57, 39, 27, 19, 13, 9, 5, 3, 1};
    const SetCase cases[] = {
        {"smooth saw", SmoothSawWaveSet(), saw},   {"plain saw", PlainSawWaveSet(), saw},
        {"triangle", TriangleWaveSet(), triangle}, {"sine", SineWaveSet(), {1}},
        {"cosine", CosineWaveSet(), {1}},
    };
    for (const SetCase& c : cases) {
        ASSERT_EQ(c.set.size(), c.tops.size()) << c.name;
        for (size_t i = 0; i < c.set.size(); ++i) {
            const Uwavetable& t = c.set[i];
            EXPECT_EQ(TopHarmonic(t), c.tops[i]) << c.name << " table " << i;
            EXPECT_EQ(t.GetCount(), kWaveTableEntries) << c.name;
            EXPECT_TRUE(t.initialised) << c.name;
            if (i == 0) {
                EXPECT_EQ(t.minIncrement, 0u) << c.name;
                EXPECT_EQ(t.switchDownIncrement, 0u) << c.name;
            } else {
                // Chosen afresh once the richer neighbour would alias; kept
                // down to a half step below that.
                EXPECT_EQ(t.minIncrement, c.set[i - 1].maxIncrement) << c.name << " table " << i;
                EXPECT_NEAR(t.switchDownIncrement, c.set[i - 1].maxIncrement * kHalfStep, 1.0) << c.name;
            }
        }
        EXPECT_EQ(c.set.back().maxIncrement, kFundamentalMaxIncrement) << c.name;
    }
    const Uwavetable& silent = SilentWaveTable();
    EXPECT_EQ(silent.maxIncrement, 0xFFFFFFFFu);
    EXPECT_EQ(silent.minIncrement, kFundamentalMaxIncrement);
    EXPECT_EQ(silent.switchDownIncrement, kFundamentalMaxIncrement);
    for (int i = 0; i < kWaveTableEntries; ++i) ASSERT_EQ(silent.GetValue(i), 0.0f);
}

// FNV-1a over each table's increments, size and the bits of its values.
uint64_t Mix(uint64_t hash, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (word >> shift) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

uint64_t Fingerprint(const WavetableSet& set)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const Uwavetable& t : set) {
        for (uint32_t w : {t.minIncrement, t.switchDownIncrement, t.maxIncrement, static_cast<uint32_t>(t.GetCount())})
            hash = Mix(hash, w);
        for (int i = 0; i < t.GetCount(); ++i) hash = Mix(hash, std::bit_cast<uint32_t>(t.Data()[i]));
    }
    return hash;
}

// The sets come with the library, computed when it was built; they are the
// values the oscillators have always read, bit for bit (the fingerprints
// of the sets as they were built at load before), and what their recipes
// give now.
TEST(WaveTableSets, AreTheValuesTheyHaveAlwaysHadAndWhatTheirRecipesGive)
{
    struct Case {
        const char* name;
        const WavetableSet& set;
        WaveRecipe recipe;
        bool smoothing;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {"sine", SineWaveSet(), WaveRecipe::kSine, false, 0xCE4D6B1B737E92BAull},
        {"smooth saw", SmoothSawWaveSet(), WaveRecipe::kSaw, true, 0xE10087BFA37EEB29ull},
        {"plain saw", PlainSawWaveSet(), WaveRecipe::kSaw, false, 0x84AEAD55D3C713EAull},
        {"triangle", TriangleWaveSet(), WaveRecipe::kTriangle, false, 0x31EEE128F0B00678ull},
        {"cosine", CosineWaveSet(), WaveRecipe::kCosine, true, 0x10693641FD6A8F84ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fingerprint(c.set), c.fingerprint) << c.name;
        const WavetableSet computed = BuildWavetableSet(c.recipe, c.smoothing);
        ASSERT_EQ(computed.size(), c.set.size()) << c.name;
        for (size_t i = 0; i < computed.size(); ++i) {
            EXPECT_EQ(computed[i].minIncrement, c.set[i].minIncrement) << c.name << " table " << i;
            EXPECT_EQ(computed[i].switchDownIncrement, c.set[i].switchDownIncrement) << c.name << " table " << i;
            EXPECT_EQ(computed[i].maxIncrement, c.set[i].maxIncrement) << c.name << " table " << i;
            for (int k = 0; k < kWaveTableEntries; ++k)
                ASSERT_EQ(std::bit_cast<uint32_t>(computed[i].Data()[k]), std::bit_cast<uint32_t>(c.set[i].Data()[k]))
                    << c.name << " table " << i << " entry " << k;
        }
    }
    EXPECT_EQ(Fingerprint({SilentWaveTable()}), 0x0E82C22A6623438Dull);
}

// The recipe of a table in double precision at entry k: harmonics up to
// `top` with their amplitudes and, smoothed, the Hamming-style weights.
double RecipeValue(const char* recipe, int top, bool smooth, int k)
{
    const double x = k * (6.2831854820251465 / 512.0);
    std::vector<int> harmonics;
    for (int h = 1; h <= top; ++h)
        if (std::string(recipe) != "triangle" || h % 2 == 1) harmonics.push_back(h);
    const int v = static_cast<int>(harmonics.size()) - 1;
    double sum = 0.0;
    for (int j = 0; j <= v; ++j) {
        const int h = harmonics[static_cast<size_t>(j)];
        const double w = smooth ? 0.54 + 0.46 * std::cos(std::numbers::pi * (h - 1) / (v + 1)) : 1.0;
        double a = 0.5;
        if (std::string(recipe) == "saw") a = -0.32 / h;
        if (std::string(recipe) == "triangle") a = (h % 4 == 1 ? 0.405 : -0.405) / (static_cast<double>(h) * h);
        sum += w * a * (std::string(recipe) == "cosine" ? std::cos(h * x) : std::sin(h * x));
    }
    return sum;
}

TEST(WaveTableSets, ValuesAreTheAdditiveRecipeWithItsGuardPoints)
{
    struct Case {
        const char* recipe;
        const WavetableSet& set;
        bool smooth;
    };
    const Case cases[] = {{"saw", PlainSawWaveSet(), false},
                          {"saw", SmoothSawWaveSet(), true},
                          {"triangle", TriangleWaveSet(), false},
                          {"sine", SineWaveSet(), false},
                          {"cosine", CosineWaveSet(), true}};
    for (const Case& c : cases) {
        for (const Uwavetable& t : c.set) {
            const int top = TopHarmonic(t);
            for (int k = 0; k < kWaveTableEntries; ++k)
                ASSERT_NEAR(t.GetValue(k), RecipeValue(c.recipe, top, c.smooth, k), 2e-6)
                    << c.recipe << " top " << top << " entry " << k;
            // The guard points repeat the cycle's start, as far as the
            // single-precision 2 pi lets the formula run on.
            EXPECT_NEAR(t.GetValue(512), t.GetValue(0), 2e-5) << c.recipe;
            EXPECT_NEAR(t.GetValue(513), t.GetValue(1), 2e-5) << c.recipe;
        }
    }
    // The saw rises from -0.5 to +0.5 over a cycle; the triangle peaks at a quarter.
    const Uwavetable& richest_saw = PlainSawWaveSet().front();
    EXPECT_NEAR(richest_saw.GetValue(8), -0.5, 0.03);
    EXPECT_NEAR(richest_saw.GetValue(504), 0.5, 0.03);
    EXPECT_NEAR(TriangleWaveSet().front().GetValue(128), 0.5, 0.002);
    EXPECT_NEAR(TriangleWaveSet().front().GetValue(384), -0.5, 0.002);
}

TEST(WaveTableSets, ReadingInterpolatesBetweenEntries)
{
    const float* t = PlainSawWaveSet().front().Data();
    EXPECT_EQ(ReadWaveTable(t, 5u << 23), t[5]);
    EXPECT_FLOAT_EQ(ReadWaveTable(t, (5u << 23) | (1u << 22)), 0.5f * (t[5] + t[6]));
    EXPECT_FLOAT_EQ(ReadWaveTable(t, 0xFFFFFFFFu), t[511] + (t[512] - t[511]) * (8388607.0f / 8388608.0f));
}

// The increment of a frequency, as the pitch table rounds it.
double Increment(double hz, double rate)
{
    return hz * 4294967296.0 / rate;
}

TEST(PitchTable, EntriesAreTheIncrementsOfEightToNineVolts)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        ULookup_Integer t;
        FillOscPitchTable(t, rate);
        ASSERT_EQ(t.GetCount(), kWaveTableEntries);
        EXPECT_TRUE(t.initialised);
        for (int i = 0; i < kWaveTableEntries; ++i) {
            const double hz = 3520.0 * std::exp2(i / 512.0);
            ASSERT_NEAR(static_cast<uint32_t>(t.GetValue(i)), Increment(hz, rate), Increment(hz, rate) * 1e-6)
                << rate << " entry " << i;
        }
    }
}

TEST(PitchTable, OctaveConversionShiftsTheTableAndSaturates)
{
    ULookup_Integer t;
    FillOscPitchTable(t, 44100.0f);
    const int32_t* table = t.Data();
    auto entry = [&](int i) { return static_cast<uint32_t>(table[i]); };
    // 5 V: three octaves below the table's 8 V.
    EXPECT_EQ(OctavePitchToIncrement(0.5f, table), entry(0) >> 3);
    EXPECT_NEAR(OctavePitchToIncrement(0.8f, table), entry(0), entry(0) * 1e-6);
    EXPECT_NEAR(OctavePitchToIncrement(0.9f, table), entry(0) << 1, entry(0) * 2e-6);
    // 8 V + 511/512 V lies between entries 511 and 512.
    const uint32_t top = OctavePitchToIncrement(static_cast<float>((8.0 + 511.0 / 512.0) / 10.0), table);
    EXPECT_GE(top, entry(511));
    EXPECT_LE(top, entry(512));
    // Octaves above: 0xFFFFFFFF from 17 V or on overflow; below -23 V: 0.
    EXPECT_EQ(OctavePitchToIncrement(1.7f, table), 0xFFFFFFFFu);
    EXPECT_EQ(OctavePitchToIncrement(1.65f, table), 0xFFFFFFFFu);  // 8 octave shifts overflow
    EXPECT_EQ(OctavePitchToIncrement(-2.31f, table), 0u);
    EXPECT_EQ(OctavePitchToIncrement(-1.5f, table), entry(0) >> 23);
    EXPECT_EQ(OctavePitchToIncrement(std::nanf(""), table), 0u);
    EXPECT_EQ(OctavePitchToIncrement(INFINITY, table), 0xFFFFFFFFu);
    EXPECT_EQ(OctavePitchToIncrement(-INFINITY, table), 0u);
    EXPECT_EQ(OctavePitchToIncrement(1e30f, table), 0xFFFFFFFFu);
    // The law over ten octaves.
    for (int volts = 0; volts <= 10; ++volts) {
        const double hz = 440.0 * std::exp2(volts - 5.0);
        EXPECT_NEAR(OctavePitchToIncrement(volts / 10.0f, table), Increment(hz, 44100.0),
                    Increment(hz, 44100.0) * 1e-6 + 1.0)
            << volts;
    }
}

TEST(PitchTable, KilohertzConversionIsHeldToHalfTheRate)
{
    EXPECT_EQ(KhzPitchToIncrement(2.5f, 44100.0f), 2147483648u);  // 25 V: 22050 Hz
    EXPECT_EQ(KhzPitchToIncrement(-0.3f, 44100.0f), 0u);
    EXPECT_EQ(KhzPitchToIncrement(std::nanf(""), 44100.0f), 0u);
    EXPECT_NEAR(KhzPitchToIncrement(0.1f, 48000.0f), Increment(1000.0, 48000.0), 3.0);
    EXPECT_EQ(PitchToIncrement(0.1f, kVoltPerKhz, nullptr, 44100.0f), KhzPitchToIncrement(0.1f, 44100.0f));
}

}  // namespace
