// qj_chorus_driver in the headless engine: every waveform, unit and rate
// path against a per-sample double-precision reference, sync with its
// sub-sample restart, phase offsets, and switching it off and on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "testkit/DspMeasure.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

// The position in this list is the pin number handed to the rig's Set, Stream, Record and Connect,
// counted from 0, so PN_ACTIVE is 10. Reordering or inserting a name would silently drive a
// different pin of the module.
enum Pin {
    PN_PITCH,
    PN_SYNC,
    PN_WAVEFORM1,
    PN_WAVEFORM2,
    PN_PHASE1,
    PN_PHASE2,
    PN_OUT1,
    PN_OUT2,
    PN_ACCURACY,
    PN_VOLT_MODE,
    PN_ACTIVE
};
// The values double as the text set on the waveform pins: the first test turns them into a single
// digit, kTri into "1". That conversion holds only while the values stay below 10.
enum Waveform { kSine, kTri, kPeak, kDip, kHump, kNoise };
// The length of a stretch too: the Low accuracy and phase offset expectations place their changes
// at multiples of 64 samples.
constexpr int kBlock = 64;
constexpr double kRate = 44100.0;
const char16_t* const kId = u"Chorus_Driver2a_QJ2004";

double Frac(double x)
{
    // floor rounds down, so a negative position also lands in 0 to 1: -0.25 gives 0.75. The case
    // that runs backwards needs this.
    return x - std::floor(x);
}
double Tri(double x)
{
    // The quarter-cycle shift puts the triangle in step with the sine: x = 0 gives u = 0.5 and 0,
    // x = 0.25 gives u = 1 and the top 0.5, x = 0.75 gives u = 0 and the bottom -0.5.
    const double u = 2.0 * Frac(x + 0.25);
    return u < 1.0 ? u - 0.5 : 1.5 - u;
}

// The published noise: 512 points of a linear congruential generator,
// read with linear interpolation.
double Noise(double x)
{
    // Built once, on the first call. The generator relies on 32-bit unsigned wrap-around, and the
    // top nine bits of each state give a point from -0.5 to just under 0.5.
    static const std::array<double, 513> points = [] {
        std::array<double, 513> p{};
        uint32_t s = 547823760u;
        for (int i = 0; i < 512; ++i) {
            s = s * 196314165u + 907633515u;
            p[i] = static_cast<double>(s >> 23) / 512.0 - 0.5;
        }
        // The extra point repeats the first, so that interpolation from point 511 runs back to the
        // start of the cycle without reading past the end.
        p[512] = p[0];
        return p;
    }();
    const double r = 512.0 * Frac(x);
    const int n = static_cast<int>(r);
    return points[n] + (r - n) * (points[n + 1] - points[n]);
}

// One cycle of each waveform at cycle position x.
double Wave(int waveform, double x)
{
    x = Frac(x);
    const double c = 2.0 * x - 1.0;
    switch (waveform) {
    case kSine:
        return 0.5 * std::sin(2.0 * M_PI * x);
    case kTri:
        return Tri(x);
    case kPeak:
        return 2.0 * Tri(x) * std::fabs(Tri(x));
    case kDip:
        return c * c - 0.5;
    case kHump:
        return 0.5 - c * c;
    default:
        return Noise(x);
    }
}

// The table's linear interpolation stays this close to the curves.
constexpr double kTolerance = 3e-5;

// Construction and Start are separate because pins are set, streamed and wired in between. The
// order of the Record calls fixes the results: out[0] is PN_OUT1 and out[1] is PN_OUT2.
struct Driver {
    explicit Driver(float rate = static_cast<float>(kRate)) : rig(MakeModule(kId), rate, kBlock) {}
    void Start()
    {
        rig.Record(PN_OUT1);
        rig.Record(PN_OUT2);
        rig.Start();
    }
    ChannelRig rig;
};

// The increment of an Oct pitch as the tables hold it: 13.75 Hz / rate in
// single precision, times the octave's power of two.
double OctaveIncrement(double volts, double rate)
{
    // The cast to float is deliberate. Phase error grows with every cycle: over 220 cycles a
    // single-precision rounding difference can reach about 1e-5 of a cycle, which on a sine is of
    // the order of kTolerance. Five volts give 13.75 * 32 = 440 Hz.
    return static_cast<double>(static_cast<float>(13.75 / rate)) * std::exp2(volts);
}
// Khz and Hz: the pitch sample times the single-precision scale.
double LinearIncrement(double volts, double hz_per_volt, double rate = kRate)
{
    // A sample value of 1.0 stands for 10 V, hence the factor 10 here and 0.1 below. For 0.1 V at
    // 1000 Hz per volt: 0.01 * 10000 / 44100, about 0.00227 cycles a sample, or 441 samples a
    // cycle.
    const float scale = static_cast<float>(hz_per_volt * 10.0) / static_cast<float>(rate);
    return static_cast<double>(static_cast<float>(volts * 0.1)) * scale;
}
// 100 Hz: 0.1 V in Khz mode.
const char16_t* const kKhz = u"1";
const char16_t* const kHundredHz = u"0.1";
const double kHundredHzIncrement = LinearIncrement(0.1, 1000.0);

TEST(ChorusDriver, EachWaveformAndUnitRunsAtItsRateFromItsPhaseOffset)
{
    // Phase offsets are given as volts for the pin and as cycles for the reference, ten volts to
    // the cycle. Only the first output gets one; PN_PHASE2 is left alone.
    struct Case {
        const char16_t* mode;
        const char16_t* pitch;
        double increment;  // cycles per sample
        int wave1, wave2;
        const char16_t* phase1;
        double offset1;  // cycles
    };
    const Case kCases[] = {
        {u"0", u"5", OctaveIncrement(5.0, kRate), kSine, kTri, u"0", 0.0},  // 440 Hz
        {u"0", u"3", OctaveIncrement(3.0, kRate), kPeak, kDip, u"2.5", 0.25},
        {u"2", u"1", LinearIncrement(1, 1), kHump, kNoise, u"0", 0.0},         // 1 V in Hz: one cycle a second
        {u"2", u"-200", LinearIncrement(-200, 1), kSine, kHump, u"-5", -0.5},  // backwards
        {u"1", u"0.25", LinearIncrement(0.25, 1000), kNoise, kSine, u"2.5", 0.25},
        {u"1", u"0.1", LinearIncrement(0.1, 1000), kTri, kPeak, u"10", 1.0},  // +10 V is one cycle
    };
    const int n = static_cast<int>(kRate / 2);
    for (const Case& c : kCases) {
        Driver d;
        d.rig.Set(PN_VOLT_MODE, c.mode);
        d.rig.Set(PN_PITCH, c.pitch);
        d.rig.Set(PN_WAVEFORM1, c.wave1 == kSine ? u"0" : std::u16string(1, static_cast<char16_t>(u'0' + c.wave1)));
        d.rig.Set(PN_WAVEFORM2, std::u16string(1, static_cast<char16_t>(u'0' + c.wave2)));
        d.rig.Set(PN_PHASE1, c.phase1);
        d.Start();
        const auto out = d.rig.Run(n);
        for (int i = 0; i < n; ++i) {
            // Multiplied out from the sample index, not summed, so the reference gathers no
            // rounding error of its own.
            const double phase = i * c.increment;
            ASSERT_NEAR(out[0][i], Wave(c.wave1, phase + c.offset1), kTolerance)
                << "mode " << static_cast<char>(c.mode[0]) << " at " << i;
            ASSERT_NEAR(out[1][i], Wave(c.wave2, phase), kTolerance)
                << "mode " << static_cast<char>(c.mode[0]) << " at " << i;
        }
    }
}

TEST(ChorusDriver, FiveVoltsInOctModeIs440HzAtEveryRate)
{
    // Neither pitch nor mode is set, so this also pins down the module's default values.
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        Driver d(rate);
        d.Start();
        const auto out = d.rig.Run(static_cast<int>(rate));
        EXPECT_NEAR(dsp_measure::EstimateFrequency(out[0], rate), 440.0, 0.01) << rate;
    }
}

// A streaming pitch: per sample with High accuracy (Oct by floor split,
// Khz and Hz linear), once per stretch from its first sample with Low.
TEST(ChorusDriver, AStreamingPitchIsFollowedEverySampleOrOncePerStretch)
{
    struct Case {
        const char16_t* mode;
        const char16_t* accuracy;
        std::function<double(double volts)> increment;
        bool per_sample;
    };
    const Case kCases[] = {
        {u"0", u"1", [](double v) { return 13.75 * std::exp2(v) / kRate; }, true},
        {u"2", u"1", [](double v) { return v / kRate; }, true},
        {u"1", u"1", [](double v) { return 1000.0 * v / kRate; }, true},
        {u"2", u"0", [](double v) { return v / kRate; }, false},
        {u"0", u"0", [](double v) { return 13.75 * std::exp2(v) / kRate; }, false},
    };
    const int n = 8 * kBlock;
    std::vector<float> pitch(n);
    // Sample values 0.2 to 0.5; in Oct mode that sweeps from 55 Hz to nearly 440 Hz.
    for (int i = 0; i < n; ++i) pitch[i] = 0.2f + 0.3f * static_cast<float>(i) / n;  // 2 V to 5 V
    for (const Case& c : kCases) {
        Driver d;
        d.rig.Set(PN_VOLT_MODE, c.mode);
        d.rig.Set(PN_ACCURACY, c.accuracy);
        d.rig.Stream(PN_PITCH, 0);
        d.Start();
        const auto out = d.rig.Run(n, {pitch});
        double phase = 0.0, held = 0.0;
        for (int i = 0; i < n; ++i) {
            // The tolerance is wider than kTolerance because this reference sums unrounded
            // double-precision increments. The check comes before the addition: the pitch at
            // sample i first shows in sample i + 1.
            ASSERT_NEAR(out[0][i], Wave(kSine, phase), 2e-4) << "mode " << static_cast<char>(c.mode[0]) << " at " << i;
            if (i % kBlock == 0) held = c.increment(10.0 * pitch[i]);
            phase += c.per_sample ? c.increment(10.0 * pitch[i]) : held;
        }
    }
}

TEST(ChorusDriver, ARisingSyncEdgeRestartsTheCycleAtTheInterpolatedCrossing)
{
    // 100 Hz; the edge lies between -0.2 (sample 299) and +0.6 (sample
    // 300), a quarter of the way from the second.
    const double inc = kHundredHzIncrement;
    for (const bool high_accuracy : {true, false}) {
        Driver d;
        d.rig.Set(PN_VOLT_MODE, kKhz);
        d.rig.Set(PN_ACCURACY, high_accuracy ? u"1" : u"0");
        // The second argument is the index into the list given to Run, so sync comes first there
        // and pitch second.
        d.rig.Stream(PN_PITCH, 1);
        d.rig.Stream(PN_SYNC, 0);
        d.Start();
        const int n = 10 * kBlock;
        std::vector<float> sync(n, -0.5f), pitch(n, 0.01f);
        sync[299] = -0.2f;
        for (int i = 300; i < 310; ++i) sync[i] = 0.6f;  // stays high: one edge
        const auto out = d.rig.Run(n, {sync, pitch});
        for (int i = 0; i < n; ++i) {
            // The line from -0.2 to 0.6 crosses zero at 299.25, so the new cycle is already 0.75
            // of an increment old at sample 300. The fall back to -0.5 at sample 310 must change
            // nothing.
            const double phase = i < 300 ? i * inc : 0.75 * inc + (i - 300) * inc;
            ASSERT_NEAR(out[0][i], Wave(kSine, phase), kTolerance) << i;
        }
    }
}

TEST(ChorusDriver, AStaticSyncResetsThePhaseOnlyWhenItRisesAboveZero)
{
    Driver d;
    d.rig.Set(PN_VOLT_MODE, kKhz);
    d.rig.Set(PN_PITCH, kHundredHz);
    auto* sync = d.rig.h.Add(new ug_test_signal());
    // Steps at samples 200 and 400. The first leaves zero and restarts the cycle exactly on its
    // sample, with no fraction; the second goes from one positive value to another.
    sync->Static(0.0f, 200).Static(0.5f, 200).Static(0.6f);
    d.rig.h.Connect(sync, ug_test_signal::PN_OUT, d.rig.module, PN_SYNC);
    d.Start();
    const auto out = d.rig.Run(600);
    const double inc = kHundredHzIncrement;
    for (int i = 0; i < 600; ++i) {
        const double phase = i < 200 ? i * inc : (i - 200) * inc;  // no reset at 400
        ASSERT_NEAR(out[0][i], Wave(kSine, phase), kTolerance) << i;
    }
}

TEST(ChorusDriver, SwitchedOffItIsSilentAndSleepsAndSwitchedOnItGoesOnFromItsPhase)
{
    Driver d;
    d.rig.Set(PN_VOLT_MODE, kKhz);
    d.rig.Set(PN_PITCH, kHundredHz);
    ug_test_probe* probe = WatchStates(d.rig, PN_OUT1);
    d.Start();
    const double inc = kHundredHzIncrement;
    d.rig.Run(2 * kBlock);
    // TakeStates empties the log, so each of these checks sees only what was sent since the one
    // before.
    EXPECT_EQ(TakeStates(*probe).back().state, ST_RUN);

    QueueEnum(d.rig, PN_ACTIVE, 0);
    auto out = d.rig.Run(2 * kBlock);
    // Silence is expected from the very first sample after the switch, not from the next block on.
    for (int i = 0; i < kBlock; ++i) ASSERT_EQ(out[0][i], 0.0f) << i;
    EXPECT_TRUE(d.rig.module->IsIdle());
    EXPECT_EQ(TakeStates(*probe).back().state, ST_STATIC);

    QueueEnum(d.rig, PN_ACTIVE, 1);
    out = d.rig.Run(kBlock);
    EXPECT_EQ(TakeStates(*probe).back().state, ST_RUN);
    EXPECT_FALSE(d.rig.module->IsIdle());
    // Run returns only the new samples, so the phase is counted from the 128 played before
    // switching off, about 0.29 of a cycle; the 128 silent samples do not advance it.
    for (int i = 0; i < kBlock; ++i) ASSERT_NEAR(out[0][i], Wave(kSine, (2 * kBlock + i) * inc), kTolerance) << i;
}

TEST(ChorusDriver, APhaseOffsetChangeTakesEffectAtTheNextStretch)
{
    Driver d;
    d.rig.Set(PN_VOLT_MODE, kKhz);
    d.rig.Stream(PN_PITCH, 0);
    d.rig.Stream(PN_PHASE1, 1);
    d.Start();
    const int n = 3 * kBlock;
    std::vector<float> pitch(n, 0.01f), phase1(n, 0.0f);  // 100 Hz
    // Sample 100 lies inside the second stretch, 64 to 127, so the offset is expected only from
    // sample 128 on, and the 28 samples between still follow the old phase.
    for (int i = 100; i < n; ++i) phase1[i] = 0.25f;      // a quarter cycle from sample 100
    const auto out = d.rig.Run(n, {pitch, phase1});
    const double inc = kHundredHzIncrement;
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(out[0][i], Wave(kSine, i * inc + (i < 2 * kBlock ? 0.0 : 0.25)), kTolerance) << i;
}

}  // namespace
