// "Monostable", "Sample and Hold" and "random": each acts on the exact sample
// of its edge or event.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/utility/RandomSource.h"
#include "modules/utility/ug_monostable.h"
#include "modules/utility/ug_random.h"
#include "modules/utility/ug_sample_hold.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr int kBlock = ModuleUnderTest::kBlock;

// ---------------------------------------------------------------- Monostable

struct PulseCase {
    const char* name;
    float length;      // "Pulse Length", units of 10 V
    uint32_t samples;  // the pulse it gives at 44.1 kHz
};

// The smallest length that gives a pulse of n samples.
float LengthFor(uint32_t n)
{
    float v = static_cast<float>(n) / ModuleUnderTest::kRate;
    while (static_cast<uint32_t>(ModuleUnderTest::kRate * v) < n) v = std::nextafter(v, 1.0f);
    while (static_cast<uint32_t>(ModuleUnderTest::kRate * std::nextafter(v, 0.0f)) >= n) v = std::nextafter(v, 0.0f);
    return v;
}

void PrintTo(const PulseCase& c, std::ostream* os)
{
    *os << c.name;
}

class MonostablePulse : public testing::TestWithParam<PulseCase> {};

TEST_P(MonostablePulse, LastsExactlyItsLengthInSamples)
{
    // A static rising edge at sample 100 (like a button).
    const PulseCase& c = GetParam();
    constexpr uint32_t kEdge = 100;
    ModuleUnderTest mut(CreateModule(u"Monostable"));
    mut.Play(ug_monostable::PN_SIGNAL_IN, [](uint32_t t) { return t >= kEdge ? 0.5f : 0.0f; },
             {{0, ST_STATIC}, {kEdge, ST_STATIC}});
    mut.Hold(ug_monostable::PN_PULSE_LENGTH, c.length);
    const int frames = static_cast<int>((kEdge + c.samples) / kBlock + 4) * kBlock;
    mut.Start(static_cast<size_t>(frames));
    mut.Run(frames);
    const std::vector<float>& out = mut.Output(0);
    EXPECT_EQ(out[kEdge - 1], 0.0f) << c.name;
    EXPECT_EQ(out[kEdge], 0.5f) << c.name;
    EXPECT_EQ(out[kEdge + c.samples - 1], 0.5f) << c.name;
    EXPECT_EQ(out[kEdge + c.samples], 0.0f) << c.name;
    EXPECT_EQ(mut.States(0),
              (std::vector<Announcement>{{0, ST_STATIC}, {kEdge, ST_STATIC}, {kEdge + c.samples, ST_STATIC}}))
        << c.name;
    EXPECT_TRUE(mut.Asleep().back()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Lengths, MonostablePulse,
                         testing::Values(PulseCase{"OneVolt", 0.1f, 4410}, PulseCase{"HalfAVolt", 0.05f, 2205},
                                         PulseCase{"TenVolts", 1.0f, 44100},
                                         PulseCase{"OneBlock", LengthFor(kBlock), kBlock},
                                         PulseCase{"OneSampleShort", LengthFor(kBlock - 1), kBlock - 1},
                                         PulseCase{"FourSamples", 0.0001f, 4}, PulseCase{"Zero", 0.0f, 1},
                                         PulseCase{"Negative", -0.1f, 1}, PulseCase{"NotANumber", NAN, 1}),
                         [](const testing::TestParamInfo<PulseCase>& info) { return std::string(info.param.name); });

TEST(Monostable, APulseOneBlockLongFromABlocksFirstSampleEndsOnTime)
{
    // The input rises at a block start and rests there; the pulse ends
    // through its scheduled call while the module waits.
    constexpr uint32_t kEdge = 2 * kBlock;
    ModuleUnderTest mut(CreateModule(u"Monostable"));
    mut.Play(ug_monostable::PN_SIGNAL_IN, [](uint32_t t) { return t >= kEdge ? 0.5f : 0.0f; },
             {{0, ST_STATIC}, {kEdge, ST_STATIC}});
    mut.Hold(ug_monostable::PN_PULSE_LENGTH, LengthFor(kBlock));
    mut.Start(8 * kBlock);
    mut.Run(8 * kBlock);
    for (uint32_t t = 0; t < 8 * kBlock; ++t)
        ASSERT_EQ(mut.Output(0)[t], t >= kEdge && t < kEdge + kBlock ? 0.5f : 0.0f) << t;
}

TEST(Monostable, DoesNotRetriggerButAnEdgeRightAfterTheEndStartsANewPulse)
{
    // 20-sample pulses; rising edges at 10 and 20 (inside the first pulse)
    // and at 30, the sample where it ends: the new pulse starts there, so the
    // output stays high, with the end and the start announced at 30.
    ModuleUnderTest mut(CreateModule(u"Monostable"));
    mut.Stream(ug_monostable::PN_SIGNAL_IN, [](uint32_t t) { return t == 10 || t == 20 || t >= 30 ? 0.5f : 0.0f; });
    mut.Hold(ug_monostable::PN_PULSE_LENGTH, LengthFor(20));
    mut.Start(2 * kBlock);
    mut.Run(2 * kBlock);
    for (uint32_t t = 0; t < 2 * kBlock; ++t) ASSERT_EQ(mut.Output(0)[t], t >= 10 && t < 50 ? 0.5f : 0.0f) << t;
    EXPECT_EQ(mut.States(0),
              (std::vector<Announcement>{{0, ST_STATIC}, {10, ST_STATIC}, {30, ST_STATIC}, {50, ST_STATIC}}));
}

TEST(Monostable, AHugeLengthStaysHighWithoutWrappingTheClock)
{
    ModuleUnderTest mut(CreateModule(u"Monostable"));
    mut.Stream(ug_monostable::PN_SIGNAL_IN, [](uint32_t t) { return t >= 5 ? 0.5f : 0.0f; });
    mut.Hold(ug_monostable::PN_PULSE_LENGTH, INFINITY);
    mut.Start(20 * kBlock);
    mut.Run(20 * kBlock);
    EXPECT_EQ(mut.Output(0)[4], 0.0f);
    EXPECT_EQ(mut.Output(0).back(), 0.5f);
    EXPECT_EQ(ug_monostable::PulseSamples(44100.0f, INFINITY), 1u << 30);
}

// ---------------------------------------------------------------- Sample and Hold

TEST(SampleAndHold, TakesTheAudioSampleOfTheRisingCrossing)
{
    // Hold: a square between -5 V and 5 V rising at 37, 111, 185; Audio a
    // ramp, so each held value names its sample.
    ModuleUnderTest mut(CreateModule(u"Sample and Hold"));
    mut.Stream(ug_sample_hold::PN_AUDIO, [](uint32_t t) { return 0.001f * static_cast<float>(t); });
    mut.Stream(ug_sample_hold::PN_HOLD, [](uint32_t t) { return (t / 37) % 2 == 1 ? 0.5f : -0.5f; });
    mut.Start(4 * kBlock);
    mut.Run(4 * kBlock);
    for (uint32_t t = 0; t < 4 * kBlock; ++t) {
        const uint32_t taken = t < 37 ? 0 : (t < 111 ? 37 : (t < 185 ? 111 : 185));
        ASSERT_EQ(mut.Output(0)[t], 0.001f * static_cast<float>(taken)) << t;
    }
}

TEST(SampleAndHold, AHoldAlreadyHighTakesTheFirstSampleOnly)
{
    ModuleUnderTest mut(CreateModule(u"Sample and Hold"));
    mut.Stream(ug_sample_hold::PN_AUDIO, [](uint32_t t) { return 0.3f + 0.001f * static_cast<float>(t); });
    mut.Hold(ug_sample_hold::PN_HOLD, 0.5f);
    mut.Start(3 * kBlock);
    mut.Run(3 * kBlock);
    for (float x : mut.Output(0)) ASSERT_EQ(x, 0.3f);
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}}));
}

TEST(SampleAndHold, TheThresholdIsExactlyZeroVolts)
{
    // 0 V does not take, the smallest positive level does; no hysteresis.
    ModuleUnderTest mut(CreateModule(u"Sample and Hold"));
    mut.Stream(ug_sample_hold::PN_AUDIO, [](uint32_t t) { return static_cast<float>(t); });
    mut.Stream(ug_sample_hold::PN_HOLD,
               [](uint32_t t) { return t == 10 ? 1.0e-30f : (t == 20 ? 0.0f : (t == 21 ? 1.0e-30f : -1.0e-30f)); });
    mut.Start(kBlock);
    mut.Run(kBlock);
    EXPECT_EQ(mut.Output(0)[9], 0.0f);
    EXPECT_EQ(mut.Output(0)[10], 10.0f);
    EXPECT_EQ(mut.Output(0)[20], 10.0f);
    EXPECT_EQ(mut.Output(0)[21], 21.0f);
}

// ---------------------------------------------------------------- random

struct RandomRun {
    std::vector<float> out;
    std::vector<Announcement> states;
};

// Trigger events (true unless listed as false) on a seeded module; the
// first true is the pin's default at the start.
RandomRun RunRandom(uint64_t seed, const std::vector<std::pair<uint32_t, bool>>& triggers)
{
    auto* module = new ug_random();
    module->Seed(seed);
    ModuleUnderTest mut(module);
    mut.Set(ug_random::PN_TRIGGER_IN, u"1");
    for (const auto& [t, on] : triggers) mut.Send<int32_t>(t, ug_random::PN_TRIGGER_IN, on ? 1 : 0);
    mut.Start(16 * kBlock);
    mut.Run(16 * kBlock);
    EXPECT_TRUE(mut.Asleep().back());
    return {mut.Output(0), mut.States(0)};
}

TEST(Random, EachTrueTriggerDrawsTheSeedsNextValueAtItsSample)
{
    const std::vector<std::pair<uint32_t, bool>> triggers = {{100, true}, {200, true}, {300, false}, {470, true}};
    const RandomRun run = RunRandom(12345, triggers);
    RandomSource reference(12345);
    std::vector<float> drawn;
    for (int i = 0; i < 4; ++i) drawn.push_back(static_cast<float>(reference.Next() * 3.0518509447574615e-05));
    const std::vector<uint32_t> changes = {0, 100, 200, 470};
    for (size_t t = 0; t < run.out.size(); ++t) {
        size_t k = 0;
        while (k + 1 < changes.size() && changes[k + 1] <= t) ++k;
        ASSERT_EQ(run.out[t], drawn[k]) << t;
    }
    std::vector<Announcement> want;
    for (uint32_t t : changes) want.push_back({t, ST_STATIC});
    EXPECT_EQ(run.states, want);
}

TEST(Random, ASeedGivesOneSequenceInSteps0To10Volts)
{
    std::vector<std::pair<uint32_t, bool>> triggers;
    for (uint32_t t = 10; t < 800; t += 10) triggers.push_back({t, true});
    const RandomRun a = RunRandom(7, triggers);
    const RandomRun b = RunRandom(7, triggers);
    const RandomRun c = RunRandom(8, triggers);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    for (float x : a.out) {
        ASSERT_GE(x, 0.0f);
        ASSERT_LE(x, 1.0f);
        const double steps = static_cast<double>(x) * 32767.0;
        ASSERT_NEAR(steps, std::round(steps), 1e-3) << x;
    }
}

TEST(Random, LeavesTheProcessWideGeneratorAlone)
{
    // The C library's sequence after a seed is the same whether or not a
    // "random" module draws in between.
    std::srand(99);
    const int first = std::rand();
    std::srand(99);
    (void)RunRandom(5, {{100, true}, {200, true}});
    EXPECT_EQ(std::rand(), first);
}

TEST(Random, ModulesWithoutASeedDrawDifferentSequences)
{
    RandomSource a(RandomSource::FreshSeed()), b(RandomSource::FreshSeed());
    std::vector<int> sa, sb;
    for (int i = 0; i < 8; ++i) {
        sa.push_back(a.Next());
        sb.push_back(b.Next());
    }
    EXPECT_NE(sa, sb);
    for (int x : sa) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, RandomSource::kMax);
    }
}

}  // namespace
