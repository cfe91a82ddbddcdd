// qj_dual_in_volume in the headless engine: the gain of each volume mode,
// bit-exact copies at full level, swapped outputs, and the stream states
// that let silent or constant paths sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

// The first three values are also the stream numbers of the inputs, so vectors passed to Run() go
// in this order: A, B, level.
enum Pin { PN_AUDIO_A, PN_AUDIO_B, PN_LEVEL, PN_OUT_A, PN_OUT_B, PN_SWAP, PN_VOLUME_MODE };
constexpr int kBlock = 64;
const char16_t* const kId = u"ST_Lev_Adj_QJ2003";

std::vector<float> Noise(size_t n, unsigned seed)
{
    // The seed fixes the sequence, and different seeds give A and B different signals, so a mix-up
    // of the two inputs shows.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-0.9f, 0.9f);
    std::vector<float> x(n);
    for (float& v : x) v = d(random);
    return x;
}

TEST(DualInVolume, ScalesBothInputsByTheLevelOrItsSquareIntoEitherOutput)
{
    struct Case {
        const char16_t* level;  // volts; null: the level streams (a ramp)
        bool analogue, swap;
    };
    const Case kCases[] = {
        {u"5", false, false}, {u"5", true, false},     {u"-5", false, false},
        {u"-5", true, true},  {u"10", false, true},    {u"10", true, false},
        {u"2.5", true, true}, {nullptr, false, false}, {nullptr, true, true},
    };
    const size_t n = 6 * kBlock;
    const std::vector<float> a = Noise(n, 1), b = Noise(n, 2);
    std::vector<float> ramp(n);
    // The ramp runs from -1 to just under 1, that is from -10 V to nearly 10 V, and passes through
    // 0 at its middle.
    for (size_t i = 0; i < n; ++i) ramp[i] = -1.0f + 2.0f * static_cast<float>(i) / n;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.level ? CString(c.level).ToUtf8() : "streaming") << " V, analogue "
                                        << c.analogue << ", swap " << c.swap);
        ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
        rig.Stream(PN_AUDIO_A, 0);
        rig.Stream(PN_AUDIO_B, 1);
        if (c.level)
            rig.Set(PN_LEVEL, c.level);
        else
            rig.Stream(PN_LEVEL, 2);
        rig.Set(PN_VOLUME_MODE, c.analogue ? u"1" : u"0");
        rig.Set(PN_SWAP, c.swap ? u"1" : u"0");
        rig.Record(PN_OUT_A);
        rig.Record(PN_OUT_B);
        rig.Start();
        // The ramp is handed over in every case, but the module receives it only where the level
        // pin streams.
        const auto out = rig.Run(static_cast<int>(n), {a, b, ramp});
        // The product is formed in double and rounded to float once, as the comparisons below are
        // exact: 2.5 V gives 0.25.
        const float static_level = c.level ? static_cast<float>(std::stod(CString(c.level).ToUtf8()) * 0.1) : 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const float level = c.level ? static_level : ramp[i];
            // Squaring drops the sign: -5 V scales by -0.5 in linear mode and by 0.25 in analogue
            // mode. The level is squared before it meets the sample, since another order of
            // multiplication could round differently.
            const float gain = c.analogue ? level * level : level;
            const float to_a = gain * a[i], to_b = gain * b[i];
            // out[0] is Out_A and out[1] is Out_B, in the order they were recorded. With swap on,
            // A's result is expected at Out_B.
            ASSERT_EQ(out[c.swap ? 1 : 0][i], to_a) << i;
            ASSERT_EQ(out[c.swap ? 0 : 1][i], to_b) << i;
        }
    }
}

TEST(DualInVolume, AtFullLevelTheOutputsAreBitExactCopies)
{
    std::vector<float> a = Noise(4 * kBlock, 3);
    // The next three samples replace noise with values that arithmetic easily spoils: the smallest
    // denormal, which flushing to zero would lose, a negative zero, and the largest float.
    a[3] = std::numeric_limits<float>::denorm_min();
    a[4] = -0.0f;
    a[5] = std::numeric_limits<float>::max();
    for (const bool analogue : {false, true}) {
        ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
        rig.Stream(PN_AUDIO_A, 0);
        rig.Stream(PN_AUDIO_B, 1);
        rig.Set(PN_VOLUME_MODE, analogue ? u"1" : u"0");
        rig.Record(PN_OUT_A);
        rig.Record(PN_OUT_B);
        rig.Start();  // the level's default is 10 V
        const auto out = rig.Run(4 * kBlock, {a, a});
        for (size_t i = 0; i < a.size(); ++i) {
            // -0.0f compares equal to 0.0f, so the sign needs a check of its own.
            ASSERT_EQ(std::signbit(out[0][i]), std::signbit(a[i])) << i;
            ASSERT_EQ(out[0][i], a[i]) << i;
            ASSERT_EQ(out[1][i], a[i]) << i;
        }
    }
}

TEST(DualInVolume, AnOutputStreamsOnlyWhileItCanChange)
{
    struct Case {
        const char16_t* a;  // volts, or null: streaming
        const char16_t* b;
        const char16_t* level;
        bool swap;
        int state_a, state_b;  // of the outputs A's and B's results go to
        bool sleeps;
    };
    // In these cases the module sleeps exactly where both results are static. One constant path is
    // not enough while the other still streams.
    const Case kCases[] = {
        {nullptr, nullptr, u"10", false, ST_RUN, ST_RUN, false},
        {u"0", nullptr, nullptr, false, ST_STATIC, ST_RUN, false},  // 0 V stays 0 V at any level
        {nullptr, u"0", nullptr, true, ST_RUN, ST_STATIC, false},
        {nullptr, nullptr, u"0", false, ST_STATIC, ST_STATIC, true},  // a level of 0 silences both
        {u"3", u"-2", nullptr, true, ST_RUN, ST_RUN, false},
        {u"3", u"-2", u"7", false, ST_STATIC, ST_STATIC, true},
    };
    const std::vector<float> stream = Noise(4 * kBlock, 4);
    for (const Case& c : kCases) {
        // The trace shows the position of the case in the table. This works because c is a
        // reference into the array and not a copy.
        SCOPED_TRACE(&c - kCases);
        ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
        // A null value makes the pin stream under its own number, which picks the matching vector
        // in Run().
        const std::pair<int, const char16_t*> inputs[] = {{PN_AUDIO_A, c.a}, {PN_AUDIO_B, c.b}, {PN_LEVEL, c.level}};
        for (const auto& [pin, value] : inputs) {
            if (value)
                rig.Set(pin, value);
            else
                rig.Stream(pin, pin);
        }
        rig.Set(PN_SWAP, c.swap ? u"1" : u"0");
        ug_test_probe* out_a = WatchStates(rig, PN_OUT_A);
        ug_test_probe* out_b = WatchStates(rig, PN_OUT_B);
        rig.Start();
        rig.Run(2 * kBlock, {stream, stream, stream});
        // The expected states belong to the results of A and B, so with swap on the probe of the
        // other output is read. back() is the last state reported, and it needs at least one
        // report.
        EXPECT_EQ(TakeStates(c.swap ? *out_b : *out_a).back().state, c.state_a);
        EXPECT_EQ(TakeStates(c.swap ? *out_a : *out_b).back().state, c.state_b);
        EXPECT_EQ(rig.module->IsIdle(), c.sleeps);
    }
}

}  // namespace
