// "Moog Filter" and "Parametric EQ" in the headless engine: registrations
// and pins, the ladder's coefficients at the Part's edge cases, the soft
// limit (self-oscillation and fold-over), the inert pins, sleeping at exact
// silence, a control change waking what the ladder feeds; the equaliser's
// coefficients against the published peaking-equaliser formulas above and
// below Nyquist, the limits where sin(w0) is about 0 and the mended
// bandwidth and frequency. Responses, bounds, settling and time invariance
// are in filter_family_test.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "engine/ug_vst_out.h"
#include "modules/generators/ug_filter_biquad.h"
#include "modules/generators/ug_filter_eq_parametric.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;
using MF = ug_filter_biquad;
using EQ = ug_filter_eq_parametric;

constexpr float kRate = 44100.0f;
// The peak of the cubic soft limit y - y^3 / 6, at sqrt(2).
constexpr float kSoftLimitPeak = 0.9428091f;

std::u16string Volts(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

TEST(MoogFilter, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration(
        {u"Moog Filter", MI_STRUCTURE_VIEW, NAME_MOOG_FILTER, GROUP_FILTERS, "ug_filter_biquad"});
    PinList pins;
    MF().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Signal", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Resonance", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Output", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Mode", DR_IN, DT_ENUM, u"0", IO_PRIVATE},
        {u"Boost/Cut", DR_IN, DT_FSAMPLE, u"0", IO_PRIVATE | IO_AUDIO_NONLINEAR},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED | IO_AUDIO_NONLINEAR},
    };
    utility_test::ExpectPins(pins, 0, expected);
    EXPECT_EQ(std::u16string_view(pins[MF::PN_MODE].enum_list), u"4 Pole LP");
    EXPECT_EQ(std::u16string_view(pins[MF::PN_BOOST_CUT].enum_list), u"10,-10,10,-10");
    // Nothing of an instance is shared: the inert pins have no variable.
    EXPECT_EQ(pins[MF::PN_MODE].variable, nullptr);
    EXPECT_EQ(pins[MF::PN_BOOST_CUT].buffer_slot, nullptr);
}

struct Ladder {
    Ladder(double pitch, double resonance, const char16_t* scale = u"0") : rig(new MF(), kRate)
    {
        rig.Set(MF::PN_PITCH, Volts(pitch));
        rig.Set(MF::PN_RESONANCE, Volts(resonance));
        rig.Set(MF::PN_FREQ_SCALE, scale);
        rig.Record(MF::PN_OUTPUT);
        rig.Start();
        rig.Run(64);
    }
    MF* f() { return rig.As<MF>(); }
    ChannelRig rig;
};

TEST(MoogFilter, CoefficientsAtThePartsEdgeCasesAndAtTheFrequencyFloor)
{
    Ladder a440(5, 5);
    EXPECT_NEAR(a440.f()->K(), -0.928800, 2e-6);
    EXPECT_NEAR(a440.f()->P(), 0.0355998, 2e-6);
    EXPECT_NEAR(a440.f()->Scale(), 3.80722, 2e-5);
    EXPECT_NEAR(a440.f()->Feedback(), 1.90361, 2e-5);
    Ladder top(10, 5);
    EXPECT_NEAR(top.f()->K(), 0.646384, 2e-6);
    EXPECT_NEAR(top.f()->P(), 0.823192, 2e-6);
    EXPECT_NEAR(top.f()->Scale(), 1.27775, 2e-5);
    // At or below 0 Hz each stage would be an integrator (k = -1) or grow.
    for (double pitch : {0.0, -1.0, -50.0}) {
        Ladder floor(pitch, 5, u"1");
        EXPECT_GT(floor.f()->K(), -1.0f) << pitch;
        EXPECT_GT(floor.f()->P(), 0.0f) << pitch;
    }
}

TEST(MoogFilter, SelfOscillationStaysWithinTheSoftLimit)
{
    const int n = 2 * static_cast<int>(kRate);
    for (double resonance : {10.0, 12.0, 20.0, 1e6}) {
        for (double pitch : {2.0, 5.0, 9.0}) {
            ChannelRig rig(new MF(), kRate);
            rig.Stream(MF::PN_SIGNAL, 0);
            rig.Set(MF::PN_PITCH, Volts(pitch));
            rig.Set(MF::PN_RESONANCE, Volts(resonance));
            rig.Record(MF::PN_OUTPUT);
            rig.Start();
            std::vector<float> kick(static_cast<size_t>(n), 0.0f);
            kick[10] = 0.1f;
            const auto out = rig.Run(n, {kick})[0];
            for (float s : out) ASSERT_LE(std::fabs(s), kSoftLimitPeak) << resonance << " V, pitch " << pitch;
            // Beyond 10 V it rings on by itself: the last half second still
            // oscillates. (At 10 V the loop gain stays just below 1 at low
            // pitches.)
            const auto tail = std::span(out).last(static_cast<size_t>(kRate) / 2);
            if (resonance > 10.0) {
                EXPECT_GT(dsp_measure::Peak(tail), 0.05) << resonance << " V, pitch " << pitch;
            }
        }
    }
}

TEST(MoogFilter, ALargeInputFoldsTheLastStageToZeroRatherThanChangingItsSign)
{
    ChannelRig rig(new MF(), kRate);
    rig.Stream(MF::PN_SIGNAL, 0);
    rig.Set(MF::PN_PITCH, u"9");
    rig.Set(MF::PN_RESONANCE, u"0");
    rig.Record(MF::PN_OUTPUT);
    rig.Start();
    // A step of 50 V: without feedback every stage stays positive, and the
    // last one's value passes sqrt(6), where the cubic turns negative.
    const std::vector<float> step(4000, 5.0f);
    const auto out = rig.Run(4000, {step})[0];
    int zeros = 0;
    for (float s : out) {
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, kSoftLimitPeak);
        zeros += s == 0.0f;
    }
    EXPECT_GT(zeros, 100);
}

TEST(MoogFilter, TheInertPinsChangeNothing)
{
    const int n = 6000;
    const auto signal = dsp_measure::Sine(n, 300.0, kRate, 0.5);
    const auto boost = dsp_measure::Sine(n, 3.0, kRate, 1.0);
    auto render = [&](const char16_t* mode, const char16_t* boost_text, bool boost_streams) {
        ChannelRig rig(new MF(), kRate);
        rig.Stream(MF::PN_SIGNAL, 0);
        rig.Set(MF::PN_MODE, mode);
        if (boost_streams)
            rig.Stream(MF::PN_BOOST_CUT, 1);
        else
            rig.Set(MF::PN_BOOST_CUT, boost_text);
        rig.Set(MF::PN_RESONANCE, u"7");
        rig.Record(MF::PN_OUTPUT);
        rig.Start();
        return rig.Run(n, {signal, boost}, {64, 17})[0];
    };
    const auto reference = render(u"0", u"0", false);
    EXPECT_EQ(render(u"1", u"0", false), reference);
    EXPECT_EQ(render(u"0", u"10", false), reference);
    EXPECT_EQ(render(u"0", u"-10", false), reference);
    EXPECT_EQ(render(u"0", u"0", true), reference);
}

TEST(MoogFilter, InputBackAtExactlyZeroClearsTheStatesAndSleeps)
{
    ChannelRig rig(new MF(), kRate);
    auto* source = rig.h.Add(new ug_test_signal());
    rig.h.Connect(source, ug_test_signal::PN_OUT, rig.module, MF::PN_SIGNAL);
    rig.Set(MF::PN_RESONANCE, u"8");
    rig.Record(MF::PN_OUTPUT);
    source->Streaming(dsp_measure::Sine(3000, 400.0, kRate, 0.4)).Static(0.0f);
    rig.Start();
    const auto out = rig.Run(3 * static_cast<int>(kRate))[0];
    EXPECT_TRUE(rig.module->IsIdle());
    EXPECT_TRUE(rig.As<MF>()->IsSettled());
    const auto last_block = std::span(out).last(64);
    for (float s : last_block) EXPECT_EQ(s, 0.0f);
}

// The ladder's output at rest for a constant input x: the first three
// stages pass u = x - r y unchanged, the last one's recursion runs through
// the soft limit c: y = c((1 + k) u - k y).
double LevelAtRest(double x, double r, double k)
{
    auto limit = [](double v) { return v - v * v * v / 6.0; };
    auto step = [&](double y) { return limit((1.0 + k) * (x - r * y) - k * y); };
    double low = -1.0, high = 1.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (low + high);
        (step(mid) > mid ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

TEST(MoogFilter, AControlChangeOnASettledLadderWakesWhatItFeeds)
{
    // 3 V held at "Signal"; "Resonance" moves from 0 V to 8 V, and the
    // ladder's level at rest with it. A gain module after it, asleep on the
    // settled output, must hear the change.
    ChannelRig rig(new MF(), kRate);
    auto* signal = rig.h.Add(new ug_test_signal());
    auto* resonance = rig.h.Add(new ug_test_signal());
    auto* after = rig.h.Add(new ug_test_gain(1.0f));
    rig.h.Connect(signal, ug_test_signal::PN_OUT, rig.module, MF::PN_SIGNAL);
    rig.h.Connect(resonance, ug_test_signal::PN_OUT, rig.module, MF::PN_RESONANCE);
    rig.h.Connect(rig.module, MF::PN_OUTPUT, after, ug_test_gain::PN_IN);
    rig.h.Connect(after, ug_test_gain::PN_OUT, rig.h.VstOut(), ug_vst_out::PN_FIRST_AUDIO);
    signal->Static(0.3f);
    const int change = 2 * static_cast<int>(kRate);
    resonance->Static(0.0f, change).Static(0.8f);
    rig.Start();
    // (Every host channel is given: the plug-in's output module writes its
    // other pins into the first.)
    auto run = [&](int n) {
        return rig.h.Run({std::vector<float>(static_cast<size_t>(n))}, rig.HostOutputs(), {64})[0];
    };
    const auto before = run(change);
    EXPECT_TRUE(rig.module->IsIdle());
    EXPECT_TRUE(after->IsIdle());
    EXPECT_NEAR(before.back(), LevelAtRest(0.3, 0.0, rig.As<MF>()->K()), 1e-5);
    const auto later = run(2 * static_cast<int>(kRate));
    EXPECT_NEAR(later.back(), LevelAtRest(0.3, rig.As<MF>()->Feedback(), rig.As<MF>()->K()), 1e-5);
    EXPECT_TRUE(rig.module->IsIdle());
    EXPECT_TRUE(after->IsIdle());
}

// --- the parametric equaliser ---

TEST(ParametricEq, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration(
        {u"Parametric EQ", MI_STRUCTURE_VIEW, NAME_PARAMETRIC_EQ, GROUP_HIDDEN, "ug_filter_eq_parametric"});
    PinList pins;
    EQ().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Signal", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Resonance", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Output", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Mode", DR_IN, DT_ENUM, u"0", 0},
        {u"Boost/Cut", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED | IO_AUDIO_NONLINEAR},
    };
    utility_test::ExpectPins(pins, 0, expected);
}

struct Published {
    double b0, b1, b2, a1, a2;  // normalised by a0
    double gain;                // A
    double alpha;
};

// The published peaking equaliser in double precision, w0 with the Part's
// single-precision 2 pi.
Published Cookbook(double f0, double octaves, double db, double rate)
{
    const double a = std::pow(10.0, db / 40.0);
    const double w0 = f0 * 6.2831855 / rate;
    const double s = std::sin(w0), c = std::cos(w0);
    const double alpha = s * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / s);
    const double a0 = 1 + alpha / a;
    return {(1 + alpha * a) / a0, -2 * c / a0, (1 - alpha * a) / a0, -2 * c / a0, (1 - alpha / a) / a0, a, alpha};
}

// Within single-precision rounding: each coefficient is formed and divided
// in float (about 1.5 units in the last place), plus the rounding of alpha.
void ExpectWithinRounding(float got, double expected, const std::string& what)
{
    EXPECT_NEAR(got, expected, 4e-7 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(ParametricEq, CoefficientsAreThePublishedFormulasRoundedToFloatAboveAndBelowNyquist)
{
    int compared = 0;
    for (double rate : {44100.0, 96000.0}) {
        for (double fraction : {0.002, 0.01, 0.1, 0.3, 0.45, 0.6, 0.9, 1.3, 1.7, 2.4}) {
            for (double octaves : {0.1, 1.0, 5.0}) {
                for (double db : {-24.0, -3.0, 0.0, 6.0, 24.0}) {
                    const double f0 = fraction * rate / 2;
                    const auto got = EQ::PeakingCoefficients(static_cast<float>(f0), static_cast<float>(octaves),
                                                             static_cast<float>(db), static_cast<float>(rate));
                    const Published p = Cookbook(f0, octaves, db, rate);
                    const std::string what = std::to_string(f0) + " Hz at " + std::to_string(rate) + ", " +
                                             std::to_string(octaves) + " octaves, " + std::to_string(db) + " dB";
                    EXPECT_TRUE(EQ::IsStable(got)) << what;
                    // Where the rounded formula is stable it is the result.
                    if (!std::isfinite(p.alpha) || (got.b1 == 0.0f && got.a1 == 0.0f && got.a2 == 0.0f)) continue;
                    ExpectWithinRounding(got.b0, p.b0, "b0, " + what);
                    ExpectWithinRounding(got.b1, p.b1, "b1, " + what);
                    ExpectWithinRounding(got.b2, p.b2, "b2, " + what);
                    ExpectWithinRounding(got.a1, p.a1, "a1, " + what);
                    ExpectWithinRounding(got.a2, p.a2, "a2, " + what);
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 250);
}

TEST(ParametricEq, WhereSinW0IsAboutZeroTheFormulasLimitsApply)
{
    // At a multiple of half the rate alpha grows without bound: a flat gain
    // of A^2. Near 0 Hz it vanishes: the signal passes unchanged.
    for (double multiple : {1.0, 2.0, 3.0, 4.0}) {
        for (double db : {-12.0, 0.0, 12.0}) {
            const auto c =
                EQ::PeakingCoefficients(static_cast<float>(multiple * kRate / 2), 2.0f, static_cast<float>(db), kRate);
            EXPECT_FLOAT_EQ(c.b0, static_cast<float>(std::pow(10.0, db / 20.0))) << multiple << " x Nyquist, " << db;
            EXPECT_EQ(c, (EQ::Coefficients{c.b0, 0, 0, 0, 0})) << multiple << " x Nyquist, " << db << " dB";
        }
    }
    for (float hz : {0.0f, 1e-9f}) {
        const auto c = EQ::PeakingCoefficients(hz, 2.0f, 12.0f, kRate);
        EXPECT_TRUE(EQ::IsStable(c)) << hz;
        const std::complex<double> z = std::polar(1.0, -0.3);
        const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
        const auto h = (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
        EXPECT_NEAR(std::abs(h), 1.0, 1e-3) << hz;
    }
}

// The band in the engine with static controls, fed a sine.
double BandGainDb(const char16_t* pitch, double resonance, double boost, const char16_t* scale, double hz)
{
    ChannelRig rig(new EQ(), kRate);
    rig.Stream(EQ::PN_SIGNAL, 0);
    rig.Set(EQ::PN_PITCH, pitch);
    rig.Set(EQ::PN_RESONANCE, Volts(resonance));
    rig.Set(EQ::PN_BOOST_CUT, Volts(boost));
    rig.Set(EQ::PN_FREQ_SCALE, scale);
    rig.Record(EQ::PN_OUTPUT);
    rig.Start();
    constexpr int kSkip = 44100, kLength = 44100;
    const auto in = dsp_measure::Sine(kSkip + kLength, hz, kRate, 0.1);
    const auto out = rig.Run(kSkip + kLength, {in})[0];
    return dsp_measure::ResponseDb(std::span(in).subspan(kSkip), std::span(out).subspan(kSkip), hz, kRate);
}

TEST(ParametricEq, BoostCutGivesTenDecibelsPerVoltAndResonanceOneOctavePerVolt)
{
    EXPECT_NEAR(BandGainDb(u"5", 1, 1.2, u"0", 440), 12.0, 0.05);
    EXPECT_NEAR(BandGainDb(u"5", 1, -1.2, u"0", 440), -12.0, 0.05);
    EXPECT_NEAR(BandGainDb(u"1", 1, 1.2, u"1", 1000), 12.0, 0.05);  // 1 V per kHz
    // The band's edges: half the gain in dB half an octave either side
    // (one octave wide at 1 V, five at the default 5 V).
    EXPECT_NEAR(BandGainDb(u"5", 1, 1.2, u"0", 440 * std::sqrt(2.0)), 6.0, 0.1);
    EXPECT_NEAR(BandGainDb(u"5", 1, 1.2, u"0", 440 / std::sqrt(2.0)), 6.0, 0.1);
    EXPECT_NEAR(BandGainDb(u"5", 5, 1.2, u"0", 440 * std::exp2(2.5)), 6.0, 0.1);
    // No boost: the output is the input.
    for (double hz : {50.0, 440.0, 15000.0}) EXPECT_NEAR(BandGainDb(u"5", 5, 0, u"0", hz), 0.0, 1e-4) << hz;
}

TEST(ParametricEq, NoBandwidthAndNoOrNegativeCentreFrequencyStayStable)
{
    // Resonance at or below 0 V and a pitch at or below 0 V per kHz gave
    // alpha <= 0 or no number at all.
    const int n = 3 * static_cast<int>(kRate);
    for (double resonance : {0.0, -5.0}) {
        for (const char16_t* pitch : {u"5", u"0", u"-3"}) {
            for (double boost : {-1.0, 1.0}) {
                ChannelRig rig(new EQ(), kRate);
                rig.Stream(EQ::PN_SIGNAL, 0);
                rig.Set(EQ::PN_PITCH, pitch);
                rig.Set(EQ::PN_RESONANCE, Volts(resonance));
                rig.Set(EQ::PN_BOOST_CUT, Volts(boost));
                rig.Set(EQ::PN_FREQ_SCALE, u"1");
                rig.Record(EQ::PN_OUTPUT);
                rig.Start();
                std::vector<float> impulse(static_cast<size_t>(n), 0.0f);
                impulse[0] = 1.0f;
                const auto out = rig.Run(n, {impulse})[0];
                EXPECT_TRUE(EQ::IsStable(rig.As<EQ>()->Current()));
                for (float s : out) ASSERT_TRUE(std::isfinite(s));
                EXPECT_LT(dsp_measure::Peak(std::span(out).last(1000)), 1e-3)
                    << "resonance " << resonance << ", pitch " << CString(pitch).ToUtf8() << ", boost " << boost;
            }
        }
    }
}

TEST(ParametricEq, ModeChangesNothingAndAStreamingBoostIsTakenWhenItsStateChanges)
{
    const int n = 8000;
    const auto signal = dsp_measure::Sine(n, 700.0, kRate, 0.3);
    std::vector<float> boost(n);
    for (int i = 0; i < n; ++i) boost[static_cast<size_t>(i)] = 0.6f - 1.2f * static_cast<float>(i) / n;
    auto render = [&](const char16_t* mode, bool boost_streams) {
        ChannelRig rig(new EQ(), kRate);
        rig.Stream(EQ::PN_SIGNAL, 0);
        rig.Set(EQ::PN_MODE, mode);
        if (boost_streams)
            rig.Stream(EQ::PN_BOOST_CUT, 1);
        else
            rig.Set(EQ::PN_BOOST_CUT, u"6");
        rig.Set(EQ::PN_PITCH, u"6");
        rig.Set(EQ::PN_RESONANCE, u"1");
        rig.Record(EQ::PN_OUTPUT);
        rig.Start();
        return rig.Run(n, {signal, boost})[0];
    };
    const auto reference = render(u"0", false);
    EXPECT_EQ(render(u"1", false), reference);
    EXPECT_EQ(render(u"0", true), reference);
}

}  // namespace
