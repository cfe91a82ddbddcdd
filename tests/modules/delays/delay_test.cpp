// "Delay" and "Delay2" in the headless engine: registrations and pins, the
// lag an impulse comes out after, the buffer length from "Delay Time
// (secs)" with its limits, all eight routines against the Part's steps,
// echoes decaying by the feedback per pass, silence-then-sleep and waking,
// a new delay time on the audio thread resizing within the storage made at
// open, and non-finite input never circulating.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/delays/ug_delay.h"
#include "testkit/AllocationCounter.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

constexpr float kRate = 44100.0f;

std::u16string Text(double v)
{
    if (std::isnan(v)) return u"nan";
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

TEST(Delays, AreRegisteredWithTheirPins)
{
    utility_test::ExpectRegistration({u"Delay", MI_STRUCTURE_VIEW, NAME_DELAY, GROUP_HIDDEN, "ug_delay"});
    utility_test::ExpectRegistration({u"Delay2", MI_STRUCTURE_VIEW, NAME_DELAY2, GROUP_EFFECTS, "ug_delay2"});
    struct Expected {
        ug_base* module;
        const char16_t *modulation_default, *modulation_range, *modulation_hint, *time_default;
    };
    for (const Expected& e :
         {Expected{new ug_delay(), u"5", u"5,-5,5,-5", u"Varies the delay time dynamically ( -5V to +5V )", u"0.25"},
          Expected{new ug_delay2(), u"10", u"10,0,10,0", u"Varies the delay time dynamically ( 0 to 10V )", u"1.0"}}) {
        PinList pins;
        e.module->ListPins(pins);
        const utility_test::PinShape expected[] = {
            {u"Signal In", DR_IN, DT_FSAMPLE, u"", IO_LINEAR_INPUT},
            {u"Modulation", DR_IN, DT_FSAMPLE, e.modulation_default, IO_AUDIO_NONLINEAR},
            {u"Signal Out", DR_OUT, DT_FSAMPLE, u"", 0},
            {u"Delay Time (secs)", DR_IN, DT_FLOAT, e.time_default, IO_MINIMISED},
            {u"Interpolate Output", DR_IN, DT_BOOL, u"0", IO_MINIMISED},
            {u"Feedback", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        };
        utility_test::ExpectPins(pins, 0, expected);
        EXPECT_EQ(std::u16string_view(pins[ug_delay::PN_MODULATION].enum_list), e.modulation_range);
        EXPECT_EQ(std::u16string_view(pins[ug_delay::PN_MODULATION].notes), e.modulation_hint);
        EXPECT_EQ(std::u16string_view(pins[ug_delay::PN_FEEDBACK].enum_list), u"10,0,10,0");
        EXPECT_EQ(std::u16string_view(pins[ug_delay::PN_DELAY_TIME].notes),
                  u"Max delay time in Seconds. Limited to maximum 10s.");
        delete e.module;
    }
}

// A delay whose "Signal In" takes host channel 0, "Modulation" channel 1
// and "Feedback" channel 2 when they stream; otherwise they hold the texts.
struct DelayRig {
    DelayRig(ug_base* module, double seconds, const char16_t* interpolate, const std::u16string& modulation,
             const std::u16string& feedback, bool modulation_streams = false, bool feedback_streams = false)
        : rig(module, kRate)
    {
        rig.Stream(ug_delay::PN_SIGNAL_IN, 0);
        if (modulation_streams)
            rig.Stream(ug_delay::PN_MODULATION, 1);
        else
            rig.Set(ug_delay::PN_MODULATION, modulation);
        if (feedback_streams)
            rig.Stream(ug_delay::PN_FEEDBACK, 2);
        else
            rig.Set(ug_delay::PN_FEEDBACK, feedback);
        rig.Set(ug_delay::PN_DELAY_TIME, Text(seconds));
        rig.Set(ug_delay::PN_INTERPOLATE, interpolate);
        rig.Record(ug_delay::PN_SIGNAL_OUT);
        rig.Start();
    }
    ug_delay* delay() { return rig.As<ug_delay>(); }
    ChannelRig rig;
};

std::vector<float> Impulse(int length, int at, float height = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(length), 0.0f);
    v[static_cast<size_t>(at)] = height;
    return v;
}

TEST(Delays, AnImpulseComesOutAfterTheLagTheModulationSets)
{
    struct Case {
        const char* name;
        bool delay2;
        double modulation;  // volts
        const char16_t* interpolate;
        double lag;  // samples; a half sample is two halves
    };
    // 0.25 s at 44.1 kHz: 11025 samples; Delay2 at 1 s: 44100.
    const Case cases[] = {
        {"Delay, 0 V: 5513 samples", false, 0, u"0", 5513},
        {"Delay, 0 V, interpolated: 5512.5 samples", false, 0, u"1", 5512.5},
        {"Delay, -5 V: no delay", false, -5, u"0", 0},
        {"Delay, +5 V: the whole buffer less one", false, 5, u"0", 11024},
        {"Delay, +2.5 V", false, 2.5, u"0", 11025 - std::floor(0.25 * 11025)},
        {"Delay2, 10 V: the whole buffer less one", true, 10, u"0", 44099},
        {"Delay2, 5 V: half the buffer", true, 5, u"0", 22050},
        {"Delay2, 0 V: no delay", true, 0, u"0", 0},
    };
    constexpr int kAt = 100;
    for (const Case& c : cases) {
        DelayRig d(c.delay2 ? static_cast<ug_base*>(new ug_delay2()) : new ug_delay(), c.delay2 ? 1.0 : 0.25,
                   c.interpolate, Text(c.modulation), u"0");
        EXPECT_EQ(d.delay()->Length(), c.delay2 ? 44100 : 11025) << c.name;
        const int n = kAt + static_cast<int>(c.lag) + 10;
        const auto out = d.rig.Run(n, {Impulse(n, kAt)})[0];
        std::vector<float> expected(static_cast<size_t>(n), 0.0f);
        const auto whole = static_cast<size_t>(std::floor(c.lag));
        if (c.lag == std::floor(c.lag)) {
            expected[kAt + whole] = 1.0f;
        } else {
            expected[kAt + whole] = 0.5f;
            expected[kAt + whole + 1] = 0.5f;
        }
        EXPECT_EQ(out, expected) << c.name;
    }
}

TEST(Delays, TheBufferLengthFollowsTheDelayTimeWithinOneSampleAndTenSeconds)
{
    struct Case {
        double seconds;
        int length;
    };
    for (const Case& c : {Case{0.25, 11025}, Case{1.0, 44100}, Case{10.0, 441000}, Case{20.0, 441000},
                          Case{1e30, 441000}, Case{std::numeric_limits<double>::infinity(), 441000}, Case{1e-9, 1},
                          Case{0.0, 1}, Case{-3.0, 1}, Case{std::nan(""), 1}}) {
        DelayRig d(new ug_delay(), c.seconds, u"1", u"3", u"3");
        EXPECT_EQ(d.delay()->Length(), c.length) << c.seconds << " s";
        // The storage holds the longest buffer whatever the time.
        EXPECT_EQ(d.delay()->Capacity(), 441000u) << c.seconds << " s";
        const int d_offset = d.delay()->ReadOffset();
        EXPECT_GE(d_offset, 1) << c.seconds << " s";
        EXPECT_LE(d_offset, c.length) << c.seconds << " s";
        // It runs, finite, with a one-sample buffer too.
        const auto out = d.rig.Run(2000, {dsp_measure::Sine(2000, 300, kRate, 0.5)})[0];
        for (float s : out) ASSERT_TRUE(std::isfinite(s)) << c.seconds << " s";
    }
}

// The Part's steps, for the eight routines: buffer[w] = x + y g (held
// finite), read at w + d with or without the fraction, the guard, w + 1.
std::vector<float> Steps(int length, float offset, bool interpolate, const std::vector<float>& x,
                         const std::vector<float>& modulation, const std::vector<float>& feedback)
{
    std::vector<float> buffer(static_cast<size_t>(length), 0.0f), out(x.size());
    int w = 0, d = 1;
    float y = 0.0f, frac = 0.0f;
    for (size_t n = 0; n < x.size(); ++n) {
        const float t = (offset - modulation[n]) * static_cast<float>(length);
        const float whole = std::floor(t);
        d = whole >= static_cast<float>(length) ? length : whole >= 1.0f ? static_cast<int>(whole) : 1;
        frac = t - whole;
        buffer[static_cast<size_t>(w)] = std::clamp(x[n] + y * feedback[n], -1e6f, 1e6f);
        const int i = (w + d) % length;
        y = interpolate
                ? (1.0f - frac) * buffer[static_cast<size_t>(i)] + frac * buffer[static_cast<size_t>((i + 1) % length)]
                : buffer[static_cast<size_t>(i)];
        y = y + 1e-18f - 1e-18f;
        out[n] = y;
        w = (w + 1) % length;
    }
    return out;
}

TEST(Delays, EveryRoutineGivesThePartsStepsSampleForSample)
{
    const int n = 20000;
    constexpr double kSeconds = 0.01;  // 441 samples
    std::vector<float> x(n), modulation(n), feedback(n);
    for (int i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::sin(i * 0.03) + (i % 997 == 0 ? 0.5 : 0.0));
        // Through the ends of the range and beyond, where d is held.
        modulation[static_cast<size_t>(i)] = static_cast<float>(0.62 * std::sin(i * 0.0011));
        feedback[static_cast<size_t>(i)] = static_cast<float>(0.6 * std::sin(i * 0.0007));
    }
    for (bool delay2 : {false, true}) {
        for (bool interpolate : {false, true}) {
            for (bool modulation_streams : {false, true}) {
                for (bool feedback_streams : {false, true}) {
                    const float held_modulation = 0.17f, held_feedback = 0.45f;
                    DelayRig d(delay2 ? static_cast<ug_base*>(new ug_delay2()) : new ug_delay(), kSeconds,
                               interpolate ? u"1" : u"0", u"1.7", u"4.5", modulation_streams, feedback_streams);
                    const auto out = d.rig.Run(n, {x, modulation, feedback}, {64, 13, 300})[0];
                    const std::vector<float> m =
                        modulation_streams ? modulation : std::vector<float>(n, held_modulation);
                    const std::vector<float> g = feedback_streams ? feedback : std::vector<float>(n, held_feedback);
                    EXPECT_EQ(out, Steps(441, delay2 ? 1.0f : 0.5f, interpolate, x, m, g))
                        << (delay2 ? "Delay2" : "Delay") << (interpolate ? ", interpolated" : "")
                        << (modulation_streams ? ", streaming modulation" : "")
                        << (feedback_streams ? ", streaming feedback" : "");
                }
            }
        }
    }
}

TEST(Delays, EachPassOfAnEchoIsScaledByTheFeedback)
{
    for (double feedback : {5.0, 2.5, -5.0}) {
        DelayRig d(new ug_delay(), 0.25, u"0", u"0", Text(feedback));
        const int n = 6 * 5514;
        const auto out = d.rig.Run(n, {Impulse(n, 0)})[0];
        // The write takes the previous output: an echo every lag + 1 samples.
        float level = 1.0f;
        for (int pass = 0; pass < 5; ++pass) {
            const auto at = static_cast<size_t>(5513 + pass * 5514);
            EXPECT_FLOAT_EQ(out[at], level) << feedback << " V, pass " << pass;
            EXPECT_EQ(std::count_if(out.begin() + static_cast<long>(at) + 1,
                                    out.begin() + static_cast<long>(std::min<size_t>(at + 5514, out.size())),
                                    [](float s) { return s != 0.0f; }),
                      0)
                << feedback << " V, pass " << pass;
            level *= static_cast<float>(feedback / 10.0);
        }
    }
}

// A delay fed by a scripted source.
struct ScriptedDelay {
    explicit ScriptedDelay(const char16_t* feedback) : rig(new ug_delay(), kRate)
    {
        source = rig.h.Add(new ug_test_signal());
        rig.h.Connect(source, ug_test_signal::PN_OUT, rig.module, ug_delay::PN_SIGNAL_IN);
        rig.Set(ug_delay::PN_FEEDBACK, feedback);
        rig.Set(ug_delay::PN_MODULATION, u"0");
        rig.Record(ug_delay::PN_SIGNAL_OUT);
    }
    ChannelRig rig;
    ug_test_signal* source = nullptr;
};

TEST(Delays, SleepsAfterItsOutputHasBeenSilentForTheBufferLengthAndWakesOnInput)
{
    ScriptedDelay d(u"0");
    constexpr int kTone = 3000, kLag = 5513, kLength = 11025;
    const int quiet = 2 * static_cast<int>(kRate);
    d.source->Streaming(dsp_measure::Sine(kTone, 500.0, kRate, 0.4)).Static(0.0f, quiet).Static(0.5f);
    d.rig.Start();
    // The tone comes out, then the output is silent; the module sleeps once
    // it has been silent for a whole buffer, and not before.
    const int silent_from = kTone + kLag;
    d.rig.Run(silent_from + kLength - 128);
    EXPECT_FALSE(d.rig.module->IsIdle());
    d.rig.Run(quiet - (silent_from + kLength - 128) + kTone);
    EXPECT_TRUE(d.rig.module->IsIdle());
    // A new input wakes it; the new value comes out after the lag.
    const auto out = d.rig.Run(kLag + 100)[0];
    EXPECT_FALSE(d.rig.module->IsIdle());
    EXPECT_EQ(out[kLag - 1], 0.0f);
    EXPECT_EQ(out[kLag], 0.5f);
}

TEST(Delays, EchoesStillInTheBufferKeepItAwake)
{
    ScriptedDelay d(u"5");
    d.source->Streaming(Impulse(10, 0)).Static(0.0f);
    d.rig.Start();
    // Echoes every 5514 samples, halving: between them the output is silent
    // for less than a buffer's length.
    d.rig.Run(2 * static_cast<int>(kRate));
    EXPECT_FALSE(d.rig.module->IsIdle());
}

TEST(Delays, ANewDelayTimeWhileRunningResizesWithinTheStorageAndClearsIt)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    DelayRig d(new ug_delay(), 0.25, u"0", u"0", u"5");
    const int n = 20000;
    d.rig.Run(n, {dsp_measure::Sine(n, 300, kRate, 0.5)});
    // The engine driven as the plug-in's process call does, with buffers
    // made beforehand.
    std::vector<float> silence(64, 0.0f), sink(64);
    std::vector<float*> inputs(4, silence.data()), outputs(4, sink.data());
    long allocations = 0;
    {
        vn::testkit::CountingScope counting;
        for (float seconds : {10.0f, 0.5f, 0.001f, 20.0f, std::numeric_limits<float>::quiet_NaN(), 0.1f}) {
            d.delay()->QueuePinEvent(d.delay()->sample_clock, ug_delay::PN_DELAY_TIME, DT_FLOAT, &seconds, 4);
            d.rig.h.VstIn()->SetHostBuffers(inputs.data(), 4);
            d.rig.h.VstOut()->SetHostBuffers(outputs.data(), 4);
            d.rig.h.Master().Process(64);
        }
        allocations = counting.Allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(d.delay()->Length(), 4410);
    // The echoes in flight were lost with the change: silence in, silence out.
    const auto after = d.rig.Run(10000, {std::vector<float>(10000, 0.0f)})[0];
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return s == 0.0f; }));
}

TEST(Delays, AVoicesNewNoteStartsWithAnEmptyBuffer)
{
    DelayRig d(new ug_delay(), 0.25, u"1", u"0", u"5");
    d.rig.Run(8000, {dsp_measure::Sine(8000, 300, kRate, 0.5)});
    // The voice stops with echoes in the buffer, and plays a new note.
    d.delay()->Suspend();
    d.delay()->Resume();
    const auto out = d.rig.Run(20000, {std::vector<float>(20000, 0.0f)})[0];
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

TEST(Delays, NonFiniteInputNeverCirculates)
{
    // Without feedback a NaN in the buffer would still come back for ever
    // (NaN x 0 is NaN). What enters the buffer is finite: a NaN as 0, an
    // infinity as the signal limit.
    const int n = 60000;
    auto clean = dsp_measure::Sine(n, 300, kRate, 0.5);
    auto dirty = clean, expected = clean;
    for (int i = 1000; i < 1100; ++i) {
        dirty[static_cast<size_t>(i)] = std::numeric_limits<float>::quiet_NaN();
        expected[static_cast<size_t>(i)] = 0.0f;
    }
    dirty[2000] = std::numeric_limits<float>::infinity();
    expected[2000] = 1e6f;
    for (const char16_t* feedback : {u"0", u"5"}) {
        DelayRig a(new ug_delay(), 0.1, u"1", u"0", feedback);
        DelayRig b(new ug_delay(), 0.1, u"1", u"0", feedback);
        EXPECT_EQ(a.rig.Run(n, {dirty})[0], b.rig.Run(n, {expected})[0]);
    }
}

}  // namespace
