// "1 Pole LP", "1 Pole HP" and "All Pass" in the headless engine: their
// registrations and pins, their coefficients at the edges the Part names
// and at the frequency floor, the high-pass settling to 0, the all-pass
// bandwidth factor and its resonance taken when its state changes. Their
// responses, bounds, settling and time invariance are in filter_family_test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modules/generators/ug_filter_1pole.h"
#include "modules/generators/ug_filter_allpass.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

// Rate for every test here except the two-instance one, which also uses 96000. A normalised
// frequency is hz / kRate, so 440 Hz is about 0.00998.
constexpr float kRate = 44100.0f;
constexpr double kTwoPi = 6.283185307179586;

// Pin defaults are set as text. std::to_string writes six decimals, so -0.5 becomes "-0.500000";
// copying char by char into UTF-16 works because digits, sign and point are ASCII.
std::u16string Volts(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

TEST(OnePoleFilters, AreRegisteredWithTheirPins)
{
    utility_test::ExpectRegistration(
        {u"1 Pole LP", MI_STRUCTURE_VIEW, NAME_ONE_POLE_LP, GROUP_FILTERS, "ug_filter_1pole"});
    utility_test::ExpectRegistration(
        {u"1 Pole HP", MI_STRUCTURE_VIEW, NAME_ONE_POLE_HP, GROUP_FILTERS, "ug_filter_1pole_hp"});
    // The order matters: the list is compared from pin 0, and pins[1] and pins[3] below index into
    // the same order.
    const utility_test::PinShape expected[] = {
        {u"Signal", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Output", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED | IO_AUDIO_NONLINEAR},
    };
    // Both classes must show the same four pins. The cast gives the two pointers the common type
    // the initializer list needs, and the loop body deletes each one.
    for (ug_base* filter :
         {static_cast<ug_base*>(new ug_filter_1pole()), static_cast<ug_base*>(new ug_filter_1pole_hp())}) {
        PinList pins;
        filter->ListPins(pins);
        utility_test::ExpectPins(pins, 0, expected);
        EXPECT_EQ(std::u16string_view(pins[1].notes),
                  u"Controls the Filter's 'Cutoff'. 1 Volt per Octave or 1 Volt / kHz switchable");
        EXPECT_EQ(std::u16string_view(pins[3].enum_list), u"1 Volt/Octave, 1 Volt/kHz ");
        delete filter;
    }
}

// A started filter with a static "Pitch".
template <class F>
struct Started {
    // The pins are set before Start, so the filter begins with these controls instead of changing
    // to them later.
    Started(double pitch, const char16_t* scale = u"0") : rig(new F(), kRate)
    {
        rig.Set(F::PN_PITCH, Volts(pitch));
        rig.Set(F::PN_FREQ_SCALE, scale);
        rig.Record(F::PN_OUTPUT);
        rig.Start();
        rig.Run(64);  // the controls report at the first block
    }
    F* filter() { return rig.As<F>(); }
    ChannelRig rig;
};

// Checks that the coefficient is exp(-2 pi hz / rate). At 440 Hz and 44100 that is exp(-0.062689)
// = 0.939235.
TEST(OnePoleFilters, TheCoefficientFollowsPitchWithItsTableItsLimitAndItsFloor)
{
    struct Case {
        const char* name;
        double pitch;
        const char16_t* scale;
        double hz;  // the frequency the coefficient belongs to
    };
    // Per octave, hz = 440 * 2^(V - 5), so 10 V is 440 * 32 = 14080 and -5 V is 440 / 1024. The
    // per-kHz ceiling is 0.495 * 44100 = 21829.5 Hz. The floor, 1e-6 of the rate, is 0.0441 Hz.
    const Case cases[] = {
        {"5 V: 440 Hz, table entry 256", 5, u"0", 440},
        {"10 V: 14080 Hz", 10, u"0", 14080},
        {"12 V reads the table at 10 V", 12, u"0", 14080},
        {"-5 V computed: 0.43 Hz", -5, u"0", 440.0 / 1024},
        {"1 V per kHz, 1 V: 1000 Hz", 1, u"1", 1000},
        {"1 V per kHz, 25 V: held to 0.495 of the rate", 25, u"1", 21829.5},
        {"1 V per kHz, 0 V: the floor", 0, u"1", 1e-6 * kRate},
        {"1 V per kHz, -3 V: the floor", -3, u"1", 1e-6 * kRate},
        {"-100 V: the floor", -100, u"0", 1e-6 * kRate},
    };
    for (const Case& c : cases) {
        Started<ug_filter_1pole> f(c.pitch, c.scale);
        const double expected = std::exp(-kTwoPi * c.hz / kRate);
        // The tolerance still tells the floor from a pole at 1: there the coefficient is about 1 -
        // 6.28e-6, three times the tolerance away.
        EXPECT_NEAR(f.filter()->Coefficient(), expected, 2e-6) << c.name;
        // Never on or outside the unit circle.
        EXPECT_LT(f.filter()->Coefficient(), 1.0f) << c.name;
    }
    // A literal, independent of the formula above, so an error shared by the formula and the
    // filter would still show.
    EXPECT_NEAR(Started<ug_filter_1pole>(5).filter()->Coefficient(), 0.939235, 1e-6);
}

TEST(OnePoleFilters, InstancesAtDifferentRatesEachKeepTheirOwnTable)
{
    // Two plug-in instances: the second, at another rate, fills "1 pole l"
    // for its rate without touching the first one's.
    ChannelRig first(new ug_filter_1pole(), 44100.0f);
    first.Record(ug_filter_1pole::PN_OUTPUT);
    first.Start();
    ChannelRig second(new ug_filter_1pole(), 96000.0f);
    second.Record(ug_filter_1pole::PN_OUTPUT);
    second.Start();
    // Both filters are read after both have started, so a table shared between them would give one
    // of them the wrong rate. At 0.5 the first must give 0.939235 and the second about 0.971613.
    for (float pitch : {0.0f, 0.5f, 1.0f}) {
        // CoefficientFor takes pitch in tenths of its volts: 0.5 is 5 V, and 10 * 0.5 - 5 = 0
        // octaves from 440 Hz. The three values give 13.75, 440 and 14080 Hz.
        const double hz = 440.0 * std::exp2(10.0 * pitch - 5.0);
        EXPECT_NEAR(first.As<ug_filter_1pole>()->CoefficientFor(pitch), std::exp(-kTwoPi * hz / 44100.0), 2e-6);
        EXPECT_NEAR(second.As<ug_filter_1pole>()->CoefficientFor(pitch), std::exp(-kTwoPi * hz / 96000.0), 2e-6);
    }
}

TEST(OnePoleFilters, AConstantInputSettlesTheLowPassAtItAndTheHighPassAtZero)
{
    for (bool low_pass : {true, false}) {
        ChannelRig rig(low_pass ? static_cast<ug_base*>(new ug_filter_1pole()) : new ug_filter_1pole_hp(), kRate);
        auto* source = rig.h.Add(new ug_test_signal());
        // The low-pass pin numbers serve the high-pass too, since the registration test holds both
        // to one pin list.
        rig.h.Connect(source, ug_test_signal::PN_OUT, rig.module, ug_filter_1pole::PN_SIGNAL);
        // 3 V is 110 Hz, a time constant of about 64 samples, so the two seconds run below leave
        // ample time to settle.
        rig.Set(ug_filter_1pole::PN_PITCH, u"3");
        rig.Record(ug_filter_1pole::PN_OUTPUT);
        // The tone gives the filter a moving state before the input freezes at 0.2, so settling
        // starts away from rest.
        source->Streaming(dsp_measure::Sine(2000, 200.0, kRate, 0.5)).Static(0.2f);
        rig.Start();
        const auto out = rig.Run(2 * static_cast<int>(kRate))[0];
        // It decays toward its rest, with no jump.
        for (size_t i = 2001; i < out.size(); ++i) ASSERT_LT(std::fabs(out[i] - out[i - 1]), 0.01) << i;
        // Compared exactly: the output has to land on its rest value, not just come near it.
        EXPECT_EQ(out.back(), low_pass ? 0.2f : 0.0f);
        EXPECT_TRUE(rig.module->IsIdle());
        EXPECT_TRUE(rig.As<ug_filter_1pole>()->IsSettled());
    }
}

TEST(AllPassFilter, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration(
        {u"All Pass", MI_STRUCTURE_VIEW, NAME_ALL_PASS, GROUP_FILTERS, "ug_filter_allpass"});
    PinList pins;
    ug_filter_allpass().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Signal", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Resonance", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Output", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED | IO_AUDIO_NONLINEAR},
    };
    utility_test::ExpectPins(pins, 0, expected);
    EXPECT_EQ(std::u16string_view(pins[2].notes), u"Controls the rollover frequency band width");
}

// An all-pass started with static controls, plus the way back from its coefficient c2 to the
// bandwidth factor the tests compare.
struct AllPassAt {
    AllPassAt(double pitch, double resonance, const char16_t* scale = u"0") : rig(new ug_filter_allpass(), kRate)
    {
        rig.Set(ug_filter_allpass::PN_PITCH, Volts(pitch));
        rig.Set(ug_filter_allpass::PN_RESONANCE, Volts(resonance));
        rig.Set(ug_filter_allpass::PN_FREQ_SCALE, scale);
        rig.Record(ug_filter_allpass::PN_OUTPUT);
        rig.Start();
        rig.Run(64);
    }
    // The pole radius exp(-pi n r') as c2 = exp(-2 pi n r') gives it, over
    // the normalised frequency n: the bandwidth factor r'.
    double BandwidthFactor(double hz) const
    {
        // At 440 Hz and a factor of 1.25, c2 = exp(-0.062689 * 1.25), about 0.92463; the logarithm
        // divided by -0.062689 gives 1.25 again.
        const double c2 = rig.As<ug_filter_allpass>()->C2();
        return -std::log(c2) / (kTwoPi * hz / kRate);
    }
    ChannelRig rig;
};

// Between 0 and 10 V the expected factor is 0.5 + 0.15 V, so 5 V gives 1.25. The outer cases test
// the limits: -10 V would give -1 but stays at 0.5, and 30 V would give 5 but stays at 4.
TEST(AllPassFilter, ResonanceWidensTheBandFromHalfToTwiceThePoleFrequency)
{
    struct Case {
        double resonance, factor;
    };
    // On the table path at 440 Hz, within the tables' interpolation.
    for (const Case& c : {Case{0, 0.5}, Case{5, 1.25}, Case{10, 2.0}, Case{-10, 0.5}, Case{30, 4.0}}) {
        AllPassAt f(5, c.resonance);
        EXPECT_NEAR(f.BandwidthFactor(440), c.factor, 0.01 * c.factor) << c.resonance << " V";
    }
    // Computed directly below 0 V.
    AllPassAt low(-0.5, 10);
    // -0.5 V is 5.5 octaves below 440 Hz, about 9.72 Hz. With no table interpolation on this path
    // the tolerance is far tighter than the 1 % above.
    EXPECT_NEAR(low.BandwidthFactor(440 * std::exp2(-5.5)), 2.0, 1e-3);
}

TEST(AllPassFilter, APitchAtOrBelowZeroPerKilohertzKeepsBothPolesInsideTheUnitCircle)
{
    for (double pitch : {0.0, -0.5, -20.0}) {
        for (double resonance : {0.0, 10.0}) {
            AllPassAt f(pitch, resonance, u"1");
            const auto* ap = f.rig.As<ug_filter_allpass>();
            // Poles of 1 - c1 z^-1 + c2 z^-2: inside when c2 < 1 and |c1| < 1 + c2.
            EXPECT_LT(ap->C2(), 1.0f) << pitch << " V per kHz";
            // The second half of the stability condition: c2 alone does not exclude a real pole
            // outside the circle, for example c1 = 2 with c2 = 0.9.
            EXPECT_LT(std::fabs(ap->C1()), 1.0f + ap->C2()) << pitch << " V per kHz";
            // An impulse rings down instead of growing.
            ChannelRig rig(new ug_filter_allpass(), kRate);
            rig.Stream(ug_filter_allpass::PN_SIGNAL, 0);
            rig.Set(ug_filter_allpass::PN_PITCH, Volts(pitch));
            rig.Set(ug_filter_allpass::PN_RESONANCE, Volts(resonance));
            rig.Set(ug_filter_allpass::PN_FREQ_SCALE, u"1");
            rig.Record(ug_filter_allpass::PN_OUTPUT);
            rig.Start();
            // Twenty seconds long, because poles this near the unit circle ring down slowly; the
            // check then looks at the last second alone.
            std::vector<float> impulse(20 * static_cast<size_t>(kRate), 0.0f);
            impulse[0] = 0.5f;
            const auto out = rig.Run(static_cast<int>(impulse.size()), {impulse})[0];
            EXPECT_LT(dsp_measure::Peak(std::span(out).last(static_cast<size_t>(kRate))), 1e-4)
                << pitch << " V per kHz, resonance " << resonance;
        }
    }
}

TEST(AllPassFilter, AStreamingResonanceWithAStaticPitchIsTakenWhenItsStateChanges)
{
    const int n = 8000;
    const auto signal = dsp_measure::Sine(n, 500.0, kRate, 0.3);
    // Renders the same tone twice, with "Resonance" either streaming or static at 2 V, the value
    // the stream starts from.
    auto render = [&](bool resonance_streams) {
        ChannelRig rig(new ug_filter_allpass(), kRate);
        rig.Stream(ug_filter_allpass::PN_SIGNAL, 0);
        if (resonance_streams)
            rig.Stream(ug_filter_allpass::PN_RESONANCE, 1);
        else
            rig.Set(ug_filter_allpass::PN_RESONANCE, u"2");
        rig.Set(ug_filter_allpass::PN_PITCH, u"6");
        rig.Record(ug_filter_allpass::PN_OUTPUT);
        rig.Start();
        // A resonance that starts at 2 V and then sweeps.
        std::vector<float> resonance(n);
        // The ramp goes from 0.2 to almost 0.9, that is from 2 V to 9 V, so a filter that followed
        // it would sound clearly different from the static one.
        for (int i = 0; i < n; ++i) resonance[static_cast<size_t>(i)] = 0.2f + 0.7f * static_cast<float>(i) / n;
        return rig.Run(n, {signal, resonance})[0];
    };
    // Sample-exact equality shows that the sweep after the first value has no effect while the
    // pitch stays static.
    EXPECT_EQ(render(true), render(false));
}

}  // namespace
