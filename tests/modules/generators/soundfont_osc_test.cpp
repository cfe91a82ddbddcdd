/*
 * Plays small built banks through the SoundFont oscillator and compares its output with the sample
 * points. Tests set gate, pitch and velocity as functions of time or as fixed pins, run the rig
 * and read its left and right buffers, which grow from one run to the next. Pitches are chosen so
 * that outputs fall on whole points, which lets most checks predict each value from an index. The
 * last tests cover silence, sleep and the absence of allocations and locks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "testkit/AllocationCounter.h"
#include "testkit/SoundFontBytes.h"
#include "tests/modules/generators/SoundFontRig.h"

namespace {

using namespace sftest;
using namespace vn::testkit;

// Interpolation at a whole point gives the point itself, times 2^-17.
constexpr float kPointGain = 1.0f / 131072.0f;

// Points stay in -15000..14999 by wrapping at 30000. The loop covers the middle half: 1000 points
// loop from 250 up to, but not including, 750. A step of 0 gives a constant, for tests that then
// replace the points.
SfSample Ramp(int n, int step, uint8_t key = 69, uint32_t rate = 44100)
{
    SfSample s;
    for (int i = 0; i < n; ++i) s.points.push_back(static_cast<int16_t>((i * step) % 30000 - 15000));
    s.key = key;
    s.rate = rate;
    s.loop_start = static_cast<uint32_t>(n / 4);
    s.loop_end = static_cast<uint32_t>(3 * n / 4);
    return s;
}

// A signal of 1.0 is 10 V, so 6 V is 0.6.
float Volts(double v)
{
    return static_cast<float>(v / 10.0);
}

TEST(SoundFontOscillator, AtFiveVoltsARootOf69PlaysTheSampleAtItsRecordedRate)
{
    for (uint32_t rate : {44100u, 22050u}) {
        const SfSample s = Ramp(2000, 7, 69, rate);
        Bytes bytes = OneSampleBank(s).Build();
        OscRig rig(LoadBankBytes(bytes), true);
        rig.Start();
        rig.Run(
            1500, [](uint32_t t) { return t >= 10 ? 1.0f : 0.0f; }, [](uint32_t) { return 0.5f; });
        // The note starts at the gate's rise with the first point.
        const int step = static_cast<int>(44100 / rate);
        for (int n = 0; n < 10; ++n) EXPECT_EQ(rig.left[static_cast<size_t>(n)], 0.0f);
        for (int n = 0; n < 600; n += step)
            ASSERT_EQ(rig.left[static_cast<size_t>(10 + n)], s.points[static_cast<size_t>(n / step)] * kPointGain)
                << "rate " << rate << " sample " << n;
        // A mono zone feeds both sides alike.
        EXPECT_EQ(rig.left, rig.right);
    }
}

TEST(SoundFontOscillator, PitchFollowsOneVoltPerOctaveWhileItStreams)
{
    const SfSample s = Ramp(4000, 3);
    Bytes bytes = OneSampleBank(s).Build();
    OscRig rig(LoadBankBytes(bytes), true);
    rig.Start();
    // 6 V: one octave up, every second point.
    rig.Run(
        1000, [](uint32_t) { return 1.0f; }, [](uint32_t) { return Volts(6.0); });
    // Output 100 is point 200. The 500 outputs reach point 998 of 4000, well before the sample
    // ends.
    for (size_t n = 0; n < 500; ++n) ASSERT_FLOAT_EQ(rig.left[n], s.points[2 * n] * kPointGain) << n;
}

TEST(SoundFontOscillator, AVelocityOfEightVoltsChoosesTheZoneHolding101)
{
    SoundFontBuilder b;
    SfSample soft = Ramp(500, 0), hard = Ramp(500, 0);
    // Constant samples of opposite sign: the sign of any output tells which zone was chosen.
    soft.points.assign(500, 1000);
    hard.points.assign(500, -1000);
    b.samples = {soft, hard};
    b.instruments.push_back(
        {"split", {SfZone{{SfRange(44, 0, 100), {53, 0}}}, SfZone{{SfRange(44, 101, 127), {53, 1}}}}});
    b.presets.push_back({"split", 0, 0, {SfZone{{{41, 0}}}}});
    Bytes bytes = b.Build();
    // On a scale of 127, 8 V is 101.6 and 7.8 V is about 99, one on either side of the split
    // between 100 and 101.
    for (auto [volts, sign] : {std::pair{8.0, -1.0f}, std::pair{7.8, 1.0f}}) {
        OscRig rig(LoadBankBytes(bytes), true);
        rig.Start();
        rig.Run(
            200, [](uint32_t) { return 1.0f; }, [](uint32_t) { return 0.5f; },
            [v = Volts(volts)](uint32_t) { return v; });
        EXPECT_FLOAT_EQ(rig.left[100], sign * 1000 * kPointGain) << volts << " V";
    }
}

// At the recorded rate each output sample is one point: the loop passes
// from its last point to its first without a gap or a repeat.
TEST(SoundFontOscillator, ALoopPlaysSeamlesslyWhileTheGateIsHigh)
{
    const SfSample s = Ramp(1000, 11);
    Bytes bytes = OneSampleBank(s, {{54, 1}}).Build();
    OscRig rig(LoadBankBytes(bytes), true);
    rig.Start();
    rig.Run(5000, [](uint32_t) { return 1.0f; });
    const size_t ls = s.loop_start, le = s.loop_end, len = le - ls;
    for (size_t n = 0; n < rig.left.size(); ++n) {
        // The loop end is exclusive. With a loop of 250..750, output 749 is point 749, output 750
        // is point 250, and output 1250 is point 250 again.
        const size_t at = n < le ? n : ls + (n - le) % len;
        ASSERT_EQ(rig.left[n], s.points[at] * kPointGain) << n;
    }
}

TEST(SoundFontOscillator, LoopWhileHeldLeavesTheLoopWhenTheGateFallsAndPlaysToTheEnd)
{
    const SfSample s = Ramp(1000, 11);
    Bytes bytes = OneSampleBank(s, {{54, 3}}).Build();
    OscRig rig(LoadBankBytes(bytes), true);
    rig.Start();
    const uint32_t fall = 1600;  // inside the second pass of the loop
    rig.Run(4000, [&](uint32_t t) { return t < fall ? 1.0f : 0.0f; });
    const size_t ls = s.loop_start, le = s.loop_end, len = le - ls;
    // Looping until the gate falls; then on through the loop's end to the
    // sample's end, and silence.
    size_t n = 0, at = 0;
    for (; n < 4000; ++n) {
        at = n < le ? n : ls + (n - le) % len;
        // At the gate's fall, output 1600, the position is point 600, so the voice first plays on
        // to the loop's last point. This stops at output 1749, point 749, without comparing it;
        // the next loop starts there and expects point 750 to follow instead of 250.
        if (n >= fall && at == le - 1) break;
        ASSERT_EQ(rig.left[n], s.points[at] * kPointGain) << n;
    }
    for (size_t p = at; p < s.points.size(); ++p, ++n) ASSERT_EQ(rig.left[n], s.points[p] * kPointGain) << n;
    // The 1000-point sample runs out at output 1999, so silence is due from output 2000.
    EXPECT_EQ(MaxAbs(rig.left, n, rig.left.size()), 0.0f);
    EXPECT_FALSE(rig.osc->IsPlaying());
}

TEST(SoundFontOscillator, AStereoZoneSendsItsLeftSampleLeftAndItsRightSampleRight)
{
    SoundFontBuilder b;
    SfSample left = Ramp(800, 5), right = Ramp(800, 9);
    left.type = SAMPLE_LEFT;
    left.link = 1;
    right.type = SAMPLE_RIGHT;
    right.link = 0;
    b.samples = {left, right};
    // The zone may name either half of the pair. The sides must come out the same, so they follow
    // the samples' types and not the order of naming.
    for (uint16_t named : {0, 1}) {
        b.instruments = {{"pair", {SfZone{{{53, static_cast<int16_t>(named)}}}}}};
        b.presets = {{"pair", 0, 0, {SfZone{{{41, 0}}}}}};
        Bytes bytes = b.Build();
        OscRig rig(LoadBankBytes(bytes), true);
        rig.Start();
        rig.Run(400, [](uint32_t) { return 1.0f; });
        for (size_t n = 0; n < 400; ++n) {
            ASSERT_EQ(rig.left[n], left.points[n] * kPointGain) << named << " " << n;
            ASSERT_EQ(rig.right[n], right.points[n] * kPointGain) << named << " " << n;
        }
    }
}

TEST(SoundFontOscillator, ANewPatchRestartsThePlayingNoteWithTheNewProgram)
{
    SoundFontBuilder b;
    SfSample up = Ramp(3000, 0), down = Ramp(3000, 0);
    up.points.assign(3000, 2000);
    down.points.assign(3000, -2000);
    b.samples = {up, down};
    b.instruments = {{"up", {SfZone{{{53, 0}}}}}, {"down", {SfZone{{{53, 1}}}}}};
    b.presets = {{"up", 0, 0, {SfZone{{{41, 0}}}}}, {"down", 1, 0, {SfZone{{{41, 1}}}}}};
    Bytes bytes = b.Build();
    OscRig rig(LoadBankBytes(bytes), true);
    rig.Start();
    rig.Run(512, [](uint32_t) { return 1.0f; });
    EXPECT_FLOAT_EQ(rig.left[500], 2000 * kPointGain);
    const int16_t patch = 1;
    // The event is stamped 10 samples into the next run, and the final argument is the size of the
    // 16-bit value in bytes. The change must fall on that exact sample: output 9 of the run is
    // still the old program and output 10 the new one. The gate stays high throughout, so no new
    // rise is needed.
    rig.osc->QueuePinEvent(rig.clock + 10, ug_osc_sf::PN_PATCH, DT_ENUM, &patch, 2);
    rig.Run(512, [](uint32_t) { return 1.0f; });
    EXPECT_FLOAT_EQ(rig.left[512 + 9], 2000 * kPointGain);
    EXPECT_FLOAT_EQ(rig.left[512 + 10], -2000 * kPointGain);
    EXPECT_TRUE(rig.osc->IsPlaying());
}

TEST(SoundFontOscillator, WithoutABankOrAZoneItIsSilentAndSleeps)
{
    // Here the pins hold fixed values, with no input streaming that could keep the oscillator
    // awake.
    OscRig rig(nullptr, false);
    rig.Set(ug_osc_sf::PN_GATE, 5.0);
    rig.Start();
    rig.Run(64 * 20);
    EXPECT_EQ(MaxAbs(rig.left, 0, rig.left.size()), 0.0f);
    EXPECT_TRUE(rig.osc->IsIdle());

    // A zone-less key: the bank answers for keys 60..72 only.
    Bytes bytes = OneSampleBank(Ramp(500, 3), {SfRange(43, 60, 72)}).Build();
    OscRig narrow(LoadBankBytes(bytes), false);
    narrow.Set(ug_osc_sf::PN_GATE, 5.0);
    // 1 V is four octaves below 5 V, so the key is 69 - 48 = 21, outside 60..72.
    narrow.Set(ug_osc_sf::PN_PITCH, 1.0);
    narrow.Start();
    narrow.Run(64 * 20);
    EXPECT_EQ(MaxAbs(narrow.left, 0, narrow.left.size()), 0.0f);
    EXPECT_TRUE(narrow.osc->IsIdle());
}

TEST(SoundFontOscillator, NeitherAllocatesNorLocksWhilePlaying)
{
    if (!CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    const auto bank = TimBank();
    ASSERT_TRUE(bank);
    OscRig rig(bank, true);
    rig.Start();
    constexpr int kBlock = 256;
    // All buffers are made before counting starts and keep their size, so the pointer arrays below
    // stay valid and the test itself allocates nothing while blocks run.
    std::vector<float> gate(kBlock), pitch(kBlock), velocity(kBlock, 0.8f), left(kBlock), right(kBlock);
    float* inputs[] = {gate.data(), pitch.data(), velocity.data()};
    float* outputs[] = {left.data(), right.data()};
    auto block = [&](int round) {
        for (int i = 0; i < kBlock; ++i) {
            // The gate switches every 64 samples and the pattern inverts with each block, so notes
            // both start and stop within the counted stretch, and some are held across a block's
            // edge.
            gate[static_cast<size_t>(i)] = (i / 64) % 2 == round % 2 ? 1.0f : 0.0f;
            // Sweeps from 3 V to just under 5 V every 200 samples, so notes start on different
            // keys.
            pitch[static_cast<size_t>(i)] = 0.3f + 0.001f * static_cast<float>((round * kBlock + i) % 200);
        }
        rig.h.VstOut()->SetHostBuffers(outputs, 2);
        rig.h.VstIn()->SetHostBuffers(inputs, 3);
        rig.h.Master().Process(kBlock);
    };
    // Lets 50 blocks pass first, so that anything set up on first use is not counted.
    for (int i = 0; i < 50; ++i) block(i);
    CountingScope counting;
    for (int i = 50; i < 250; ++i) block(i);
    EXPECT_EQ(counting.Allocations(), 0);
    EXPECT_EQ(counting.Locks(), 0);
}

}  // namespace
