// The measuring modules: what "LED Indicator", "Peak Meter" and "Volt
// Meter" publish on "patchValue" and when (ticks counted in samples), their
// scales against the formulas, when they stop ticking and sleep; and the
// "Peak Follower" against a per-sample reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/UPlug.h"
#include "engine/ug_module.h"
#include "modules/utility/ug_led.h"
#include "modules/utility/ug_peak_det.h"
#include "modules/utility/ug_volt_meter.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

// Feeds the metering modules known signals and compares the values they publish, and the sample
// times of those values, with results worked out by hand or by a reference loop. MeterRig joins a
// module to a listener that logs each arriving value; a test sets pins and inputs, then calls
// Start, then Run, and reads the log. Sample values are in units of 10 V, so 0.5 is 5 V. The Peak
// Follower publishes no reading, so its tests use ModuleUnderTest directly and look at the output
// samples.
constexpr float kPi = 3.14159265358979f;
constexpr int kBlock = ModuleUnderTest::kBlock;
constexpr uint32_t kSixth = 44100 / 6;  // 7350

// A float input that logs each value sent to it with its time.
class ug_float_listener : public ug_module<ug_float_listener> {
public:
    static constexpr const char* kClassName = "ug_float_listener";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_float_listener>{
            0, {.name = u"Value", .datatype = DT_FLOAT, .default_text = u"0"}, &ug_float_listener::value}};
    }
    // Reserving here keeps the noexcept callback from allocating: it logs only while there is
    // spare capacity and drops later values. A test that expects more entries than this must raise
    // the number.
    ug_float_listener() { received.reserve(4096); }
    void OnPlugStateChange(uint32_t time, Connector* from, int /*state*/) noexcept override
    {
        if (from && from->from && received.size() < received.capacity()) received.emplace_back(time, value);
    }

    float value = 0.0f;
    std::vector<std::pair<uint32_t, float>> received;
};

using Sent = std::vector<std::pair<uint32_t, float>>;

// A module with its "patchValue" (plug 5) logged.
struct MeterRig {
    // The connection is made before Start, so the log also holds what a module sends at time 0.
    // The block size can be chosen to test long blocks.
    explicit MeterRig(const char16_t* id, int block = kBlock) : mut(CreateModule(id), 0, DR_IN, block)
    {
        listener = mut.h.Add(new ug_float_listener());
        // The LED's pin constant serves all the meters, so their "patchValue" output must stay at
        // the same plug index.
        ug_base::ConnectPlugs(mut.module->GetPlug(ug_led::PN_PATCH_VALUE), listener->GetPlug(0));
    }
    void Start(int frames) { mut.Start(static_cast<size_t>(frames)); }
    const Sent& Received() const { return listener->received; }

    ModuleUnderTest mut;
    ug_float_listener* listener;
};

// At the default 1000 Hz a period is 44.1 samples, so each window of 7350 samples holds many
// peaks.
float Sine(uint32_t t, float amplitude, float hz = 1000.0f)
{
    return amplitude * std::sin(2.0f * kPi * hz * static_cast<float>(t) / 44100.0f);
}

TEST(Led, StaticInputAboveTheThresholdLightsAtOnceThenSleepsLit)
{
    MeterRig r(u"LED Indicator");
    r.mut.Hold(0, 0.5f);
    r.mut.Hold(1, 0.3333f);
    r.Start(3 * kSixth);
    // Runs past the tick at sample 7350, so the checks below see the module after a whole window.
    // A static lit input can't change by itself, so no further tick may be pending.
    r.mut.Run(static_cast<int>(kSixth) + 2 * kBlock);
    // Lit from the first sample (a dark value before it, at the same time,
    // depends only on whether the tick or the scan runs first).
    ASSERT_FALSE(r.Received().empty());
    EXPECT_LE(r.Received().size(), 2u);
    EXPECT_EQ(r.Received().back(), (std::pair<uint32_t, float>{0, 1000.0f}));
    EXPECT_TRUE(r.mut.Asleep().back());
    EXPECT_FALSE(static_cast<ug_led*>(r.mut.module)->TickPending());
}

TEST(Led, OneSampleCrossingLightsInItsBlockAndGoesDarkAtTheFirstEmptyWindow)
{
    MeterRig r(u"LED Indicator");
    constexpr uint32_t kAt = 10000;
    // Ticks fall on multiples of 7350. Sample 10000 lies in the window from 7350 to 14700, so the
    // tick at 14700 still finds a crossing. The window from 14700 to 22050 is the first empty one,
    // and the LED goes dark at its end, 3 * kSixth.
    r.mut.Stream(0, [](uint32_t t) { return t == kAt ? 0.5f : 0.0f; });
    r.mut.Hold(1, 0.3333f);
    r.Start(5 * kSixth);
    r.mut.Run(static_cast<int>(4 * kSixth));
    // Lit in the block of the crossing; dark at the tick after the window
    // that followed it.
    ASSERT_EQ(r.Received().size(), 3u);
    EXPECT_EQ(r.Received()[0], (std::pair<uint32_t, float>{0, 0.0f}));
    EXPECT_EQ(r.Received()[1].second, 1000.0f);
    // Only the block is compared, since the exact sample within it is not part of the rule.
    EXPECT_EQ(r.Received()[1].first / kBlock, kAt / kBlock);
    EXPECT_EQ(r.Received()[2], (std::pair<uint32_t, float>{3 * kSixth, 0.0f}));
}

TEST(Led, SilenceAtOpenSendsZeroOnceAndSleeps)
{
    MeterRig r(u"LED Indicator");
    r.mut.Hold(1, 0.3333f);
    r.Start(3 * kSixth);
    r.mut.Run(static_cast<int>(2 * kSixth));
    EXPECT_EQ(r.Received(), (Sent{{0, 0.0f}}));
    EXPECT_TRUE(r.mut.Asleep().back());
}

TEST(PeakMeter, DecibelSineShowsFullScaleThenFallsHalfAScalePerTick)
{
    MeterRig r(u"Peak Meter");
    // The sine stops at sample 29500, 100 samples into the fifth window. That is over two periods,
    // so the tick at 36750 still reads full scale and the fall starts at the tick after it.
    constexpr uint32_t kStop = 4 * kSixth + 100;
    r.mut.Play(0, [](uint32_t t) { return t < kStop ? Sine(t, 0.5f) : 0.0f; }, {{0, ST_RUN}, {kStop, ST_STATIC}});
    r.Start(12 * kSixth);
    r.mut.Run(static_cast<int>(11 * kSixth));
    std::vector<float> values;
    for (const auto& [t, v] : r.Received()) {
        EXPECT_EQ(t % kSixth, 0u) << t;
        values.push_back(v);
    }
    // The first full window shows 5 V; after the stop the reading falls
    // through 5, 0 and -5 to -10 and the ticks end.
    ASSERT_GE(values.size(), 5u);
    // A 5 V peak gives 2 * 0.5 = 1, whose logarithm is 0, so the reading is the top of the scale,
    // 10. That it comes first also shows that nothing was sent at open.
    EXPECT_NEAR(values[0], 10.0f, 1e-3f);
    // Only the end of the log is compared, so the check does not depend on how many readings came
    // while the sine ran.
    const std::vector<float> fall(values.end() - 4, values.end());
    EXPECT_NEAR(fall[0], 5.0f, 1e-3f);
    EXPECT_NEAR(fall[1], 0.0f, 1e-3f);
    EXPECT_NEAR(fall[2], -5.0f, 1e-3f);
    EXPECT_NEAR(fall[3], -10.0f, 1e-3f);
    EXPECT_FALSE(static_cast<ug_led*>(r.mut.module)->TickPending());
}

TEST(PeakMeter, LinearNegativeInputCountsWithItsSignAndSettles)
{
    MeterRig r(u"Peak Meter");
    r.mut.Set(ug_peak_meter::PN_RESPONSE, u"1");
    r.mut.Hold(0, -0.3f);
    r.Start(8 * kSixth);
    r.mut.Run(static_cast<int>(7 * kSixth));
    // The target is 2 * -0.3 * 10 = -6, but the reading falls by at most 5 per tick: from 0 to -5,
    // then the last step to -6. Once there it sends nothing more and the ticks end.
    const Sent expected{{0, 0.0f}, {kSixth, -5.0f}, {2 * kSixth, -6.0f}};
    ASSERT_EQ(r.Received().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.Received()[i].first, expected[i].first);
        EXPECT_NEAR(r.Received()[i].second, expected[i].second, 1e-5f);
    }
    EXPECT_FALSE(static_cast<ug_led*>(r.mut.module)->TickPending());
}

TEST(PeakMeter, SilenceAtOpenSendsNothingInDecibelsAndZeroInLinear)
{
    MeterRig db(u"Peak Meter");
    db.Start(3 * kSixth);
    db.mut.Run(static_cast<int>(2 * kSixth));
    // The two scales differ here: 0 V is a real reading of 0 in linear mode, while in decibels
    // silence belongs at the bottom of the scale and is not sent.
    EXPECT_TRUE(db.Received().empty());
    EXPECT_FALSE(static_cast<ug_led*>(db.mut.module)->TickPending());

    MeterRig linear(u"Peak Meter");
    linear.mut.Set(ug_peak_meter::PN_RESPONSE, u"1");
    linear.Start(3 * kSixth);
    linear.mut.Run(static_cast<int>(2 * kSixth));
    EXPECT_EQ(linear.Received(), (Sent{{0, 0.0f}}));
}

// The decibel scale of a held peak, against its formula.
TEST(PeakMeter, DecibelScaleFollowsItsFormula)
{
    for (const float volts : {5.0f, 0.5f, 0.05f, 2.0f, 0.001f}) {
        MeterRig r(u"Peak Meter");
        r.mut.Hold(0, volts * 0.1f);
        r.Start(12 * kSixth);
        // Ten ticks are ample: even a fall over the whole scale, from 10 to -10, takes four at 5
        // per tick.
        r.mut.Run(static_cast<int>(10 * kSixth));
        ASSERT_FALSE(r.Received().empty()) << volts;
        const float v = 2.0f * volts * 0.1f;
        // For 0.5 V, v is 0.1, its logarithm -1, and -50 + 100 = 50 percent gives a reading of 5;
        // 0.05 V gives 0. The floor of -100 percent needs less than 0.0005 V, so even 0.001 V, at
        // about -8.5, stays above it.
        const float expected = std::max(10.0f * std::log10(v) * 5.0f + 100.0f, -100.0f) * 0.01f;
        EXPECT_NEAR(r.Received().back().second, 10.0f * expected, 1e-4f) << volts;
    }
}

TEST(VoltMeter, DcReadingClimbsToAStaticInputThenSleeps)
{
    MeterRig r(u"Volt Meter");
    r.mut.Hold(0, 0.5f);
    r.Start(4 * 22050);
    r.mut.Run(3 * 22050 + kBlock);
    // The tick at 0 comes before any input is averaged. By 22050 samples an average with a step of
    // 1/1000 has only about e^-22 of the way left, too little to show in a float, so exactly 5 is
    // expected. Later ticks find no change and send nothing.
    EXPECT_EQ(r.Received(), (Sent{{0, 0.0f}, {22050, 5.0f}}));
    EXPECT_TRUE(r.mut.Asleep().back());
}

TEST(VoltMeter, TicksTwiceASecondByDefaultAndFiveTimesWhenFast)
{
    // Rates "0" and "2" must both give two ticks a second, 44100 / 2 = 22050 samples apart; "5"
    // gives 44100 / 5 = 8820.
    for (const auto& [rate, period] : {std::pair{u"0", 22050u}, {u"2", 22050u}, {u"5", 8820u}}) {
        MeterRig r(u"Volt Meter");
        r.mut.Set(ug_volt_meter::PN_UPDATE_RATE, rate);
        // A slow ramp makes the reading differ at each tick; an unchanged reading would not be
        // sent and would leave a gap in the times.
        r.mut.Stream(0, [](uint32_t t) { return static_cast<float>(t) * 1e-6f; });
        r.Start(44100 + kBlock);
        r.mut.Run(44100);
        ASSERT_GE(r.Received().size(), 3u);
        for (size_t i = 0; i < r.Received().size(); ++i)
            EXPECT_EQ(r.Received()[i].first, i * period) << std::u16string_view(rate).size();
    }
}

// An update rate above the sample rate ticks every sample, not forever at one.
TEST(VoltMeter, AHugeUpdateRateTicksOncePerSample)
{
    MeterRig r(u"Volt Meter");
    r.mut.Set(ug_volt_meter::PN_UPDATE_RATE, u"32767");
    r.mut.Stream(0, [](uint32_t t) { return static_cast<float>(t) * 1e-3f; });
    r.Start(4 * kBlock);
    r.mut.Run(2 * kBlock);
    // 0 at open; the first sample is 0 too, so from the second on every
    // sample changes the reading.
    ASSERT_GE(r.Received().size(), static_cast<size_t>(2 * kBlock - 2));
    // A tick reports the samples before it. The tick at 1 has seen only sample 0, whose value is
    // 0, so nothing changes until the tick at 2.
    EXPECT_EQ(r.Received()[1].first, 2u);
    for (size_t i = 2; i < r.Received().size(); ++i)
        EXPECT_EQ(r.Received()[i].first, r.Received()[i - 1].first + 1) << i;
}

// The running average over long runs and long blocks, against the same
// one-pole average in double precision.
TEST(VoltMeter, AverageAndMeanOfSquaresStayAccurateAtAnyBlockSize)
{
    for (const int block : {64, 1500, 4096}) {
        for (const char16_t* mode : {u"0", u"1"}) {
            MeterRig r(u"Volt Meter", block);
            r.mut.Set(ug_volt_meter::PN_MODE, mode);
            r.mut.Stream(0, [](uint32_t t) { return 0.25f + Sine(t, 0.5f, 441.0f); });
            // Rounds ten seconds down to whole blocks: 440960 samples for 64, 441000 for 1500 and
            // 438272 for 4096. The reference loop below must cover the same count.
            const int frames = 10 * 44100 / block * block;
            r.Start(frames);
            r.mut.Run(frames);
            const bool squares = mode[0] == u'1';
            double reference = 0.0;
            for (int t = 0; t < frames; ++t) {
                // Uses the same float Sine as the input, so its rounding at large t is the same on
                // both sides and only the averaging is compared.
                const double x = 0.25f + Sine(static_cast<uint32_t>(t), 0.5f, 441.0f);
                reference += ((squares ? x * x : x) - reference) / 1000.0;
            }
            const double average = static_cast<ug_volt_meter*>(r.mut.module)->Average();
            EXPECT_NEAR(average, reference, 1e-6) << block << (squares ? " squares" : " DC");
            // The reading is near the signal's own mean (0.25) or mean square
            // (0.0625 + 0.125), with the ripple of a 1000-sample average.
            EXPECT_NEAR(average, squares ? 0.1875 : 0.25, 0.01) << block;
        }
    }
}

TEST(VoltMeter, AcRmsOfASineSettlesAtItsMeanSquare)
{
    MeterRig r(u"Volt Meter");
    r.mut.Set(ug_volt_meter::PN_MODE, u"1");
    r.mut.Stream(0, [](uint32_t t) { return Sine(t, 0.5f); });
    r.Start(2 * 44100);
    r.mut.Run(2 * 44100 - kBlock);
    ASSERT_FALSE(r.Received().empty());
    // The reading is ten times the mean square, with no root taken: 0.5 * 0.5 / 2 = 0.125 gives
    // 1.25.
    EXPECT_NEAR(r.Received().back().second, 1.25f, 0.01f);
}

TEST(PeakFollower, CoefficientsFollowTheirTimeConstants)
{
    // The control counts as milliseconds times ten, so 0.8 is 8 ms or 352.8 samples, and exp(-1 /
    // 352.8) is 0.99717. A longer time gives a coefficient nearer 1 and a slower follower.
    EXPECT_NEAR(ug_peak_det::Coefficient(0.8f, 44100.0f), 0.99717f, 1e-5f);
    EXPECT_NEAR(ug_peak_det::Coefficient(0.7f, 44100.0f), 0.99677f, 1e-5f);
    const float shortest = ug_peak_det::Coefficient(0.001f, 44100.0f);
    // Zero, negative and NaN times all fall back to the shortest time. A NaN coefficient would
    // enter the follower's level, which feeds each next sample, and never leave it.
    EXPECT_EQ(ug_peak_det::Coefficient(0.0f, 44100.0f), shortest);
    EXPECT_EQ(ug_peak_det::Coefficient(-1.0f, 44100.0f), shortest);
    EXPECT_EQ(ug_peak_det::Coefficient(std::nanf(""), 44100.0f), shortest);
}

// Attack and decay, with static and with streaming controls, against the
// follower's formula run here sample by sample.
TEST(PeakFollower, AttackAndDecayMatchAReference)
{
    // Covers attack on a negative input, then decay toward a smaller level, then decay toward
    // zero. The 0.1 stretch is still decay, because the level is well above 0.1 while it lasts.
    auto input = [](uint32_t t) { return t >= 100 && t < 3000 ? -0.4f : (t >= 3000 && t < 3100 ? 0.1f : 0.0f); };
    for (const bool streaming : {false, true}) {
        ModuleUnderTest mut(CreateModule(u"Peak Follower"));
        mut.Stream(0, input);
        auto attack = [](uint32_t t) { return 0.2f + 0.1f * std::sin(static_cast<float>(t) * 0.001f); };
        if (streaming)
            mut.Stream(1, attack);
        else
            mut.Hold(1, 0.2f);
        mut.Hold(2, 0.5f);
        constexpr int kFrames = 8000;
        mut.Start(kFrames);
        mut.Run(kFrames);
        float level = 0.0f;
        for (uint32_t t = 0; t < kFrames; ++t) {
            const float a = ug_peak_det::Coefficient(streaming ? attack(t) : 0.2f, 44100.0f);
            const float d = ug_peak_det::Coefficient(0.5f, 44100.0f);
            const float m = std::fabs(input(t));
            // The coefficient is the share of the old distance that remains. At sample 100 with
            // the static 2 ms attack it is about 0.9887, so the level goes from 0 to 0.4 - 0.4 *
            // 0.9887, about 0.0045.
            level = m + (level - m) * (m > level ? a : d);
            // Adding and removing 1e-18 leaves ordinary levels as they are but rounds vanishingly
            // small ones to exactly zero, so a long decay never reaches subnormal floats.
            level = (level + 1e-18f) - 1e-18f;
            ASSERT_FLOAT_EQ(mut.Output(0)[t], level) << t << (streaming ? " streaming" : " static");
        }
        EXPECT_EQ(mut.States(0).front(), (Announcement{0, ST_RUN}));
    }
}

TEST(PeakFollower, HeldNegativeInputConvergesToItsMagnitude)
{
    ModuleUnderTest mut(CreateModule(u"Peak Follower"));
    mut.Hold(0, -0.3f);
    mut.Start(44100);
    // Rounds down to whole blocks, which keeps the run within the 44100 frames given to Start.
    mut.Run(44100 / kBlock * kBlock);
    EXPECT_NEAR(mut.Output(0).back(), 0.3f, 1e-6f);
    // Even with a static input and a settled level this module stays awake, unlike the meters
    // above.
    EXPECT_FALSE(mut.Asleep().back());
}

TEST(Meters, RegisteredWithTheirRecords)
{
    utility_test::ExpectRegistration({u"LED Indicator", 0x180, 449, 32829, "ug_led"});
    utility_test::ExpectRegistration({u"Peak Meter", 0x180, 460, 32829, "ug_peak_meter"});
    utility_test::ExpectRegistration({u"Volt Meter", 0x180, 500, 32828, "ug_volt_meter"});
    utility_test::ExpectRegistration({u"Peak Follower", 0x100, 441, 303, "ug_peak_det"});
    for (const char16_t* id : {u"LED Indicator", u"Peak Meter", u"Volt Meter"}) {
        std::unique_ptr<ug_base> m(CreateModule(id));
        // Comparing with the full mask requires both flags; a plain nonzero test would pass with
        // only one of them set.
        EXPECT_EQ(m->flags & (UGF_TAKES_VOICES | UGF_BARRIER), UGF_TAKES_VOICES | UGF_BARRIER);
    }
}

}  // namespace
