// "Phase Dist Osc" and "1 KHz Tone" in the headless engine. The phase-
// distortion oscillator's output is its cosine reading w less a slow
// high-pass estimate A (A += d (w - A)); the tests undo the high-pass
// (w_n = out_n + d * sum of earlier outputs) and check w.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "modules/generators/OscillatorTables.h"
#include "modules/generators/ug_oscillator_pd.h"
#include "modules/generators/ug_test_tone.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

using PD = ug_oscillator_pd;
// Rate for all the oscillator tests here. The pitch table, the high-pass coefficient and the rig
// must share it, or the predicted phases drift away from the rendered ones.
constexpr float kRate = 44100.0f;

// Pins take their values as text. std::to_string writes plain ASCII with six decimals, so copying
// char by char into UTF-16 is enough: 8.0 becomes "8.000000" and a wave of -1 becomes "-1.000000".
std::u16string Text(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Phase step per sample, where 2^32 is one whole cycle. It goes through the same table fill and
// lookup functions as the generators' headers offer, so a test can predict the phase at sample i
// as i * inc. Volts are divided by 10 because a signal of 1.0 stands for 10 V.
uint32_t IncrementOf(double volts)
{
    ULookup_Integer table;
    FillOscPitchTable(table, kRate);
    return OctavePitchToIncrement(static_cast<float>(volts / 10.0), table.Data());
}

// The readings w before the high-pass.
std::vector<double> UndoHighPass(const std::vector<float>& out)
{
    const double d = PD::HighPassCoefficient(kRate);
    std::vector<double> w(out.size());
    double a = 0.0;
    // The reading is restored before the estimate moves on, since sample n was output against the
    // estimate left by sample n - 1. For a constant w of 1 the outputs are 1, 1 - d, ..., and
    // adding back 0, d, ... gives 1 each time.
    for (size_t i = 0; i < out.size(); ++i) {
        w[i] = out[i] + a;
        a += d * out[i];
    }
    return w;
}

// Builds a new oscillator for each call, so its phase starts at 0 and sample i of two renders at
// the same pitch can be compared directly.
std::vector<float> Render(int wave1, int wave2, double depth_volts, double pitch_volts, int n)
{
    ChannelRig rig(new PD(), kRate);
    rig.Set(PD::PN_WAVE1, Text(wave1));
    rig.Set(PD::PN_WAVE2, Text(wave2));
    rig.Set(PD::PN_DEPTH, Text(depth_volts));
    rig.Set(PD::PN_PITCH, Text(pitch_volts));
    rig.Record(PD::PN_AUDIO_OUT);
    rig.Start();
    return rig.Run(n)[0];
}

float Cosine(double cycles)
{
    // The cast goes through int64_t because a fraction just below 1 can round to 1.0f, giving
    // 2^32. That does not fit uint32_t, and a direct conversion from float would be undefined;
    // from int64_t it wraps to phase 0.
    return ReadWaveTable(CosineWaveSet().front().Data(),
                         static_cast<uint32_t>(static_cast<int64_t>(static_cast<float>(cycles) * 4294967296.0f)));
}

double Fraction(uint32_t phase)
{
    // Keeps the top 23 bits and divides by 2^23, so the result lies in [0, 1): 0x80000000 gives
    // 0.5.
    return (phase >> 9) / 8388608.0;
}

TEST(PhaseDistOsc, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration(
        {u"Phase Dist Osc", MI_STRUCTURE_VIEW, NAME_PHASE_DIST_OSC, GROUP_WAVEFORM, "ug_oscillator_pd"});
    PinList pins;
    PD().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Modulation Depth", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Audio Out", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Wave1", DR_IN, DT_ENUM, u"0", IO_AUDIO_NONLINEAR},
        {u"Wave2", DR_IN, DT_ENUM, u"0", IO_AUDIO_NONLINEAR},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED},
    };
    utility_test::ExpectPins(pins, 0, expected);
    // The numbering runs on from None at -1, so Saw is 0, Dbl Sine 3 and Reso3 7. The tests that
    // set waves by number depend on this order.
    EXPECT_EQ(std::u16string_view(pins[PD::PN_WAVE2].enum_list),
              u"None=-1,Saw,Square,Pulse,Dbl Sine,Saw-Pulse,Reso1,Reso2,Reso3");
    // 7 pi / rate, about 3.5 Hz.
    EXPECT_FLOAT_EQ(PD::HighPassCoefficient(kRate), static_cast<float>(2.0 * std::sin(7.0 * std::numbers::pi / kRate)));
}

// With no depth the phase map is the identity, so the reading must equal the cosine at the plain
// phase. The product i * inc wraps modulo 2^32 just as a running phase does, so it stays exact
// over many cycles.
TEST(PhaseDistOsc, AtDepthZeroEveryNonResonantShapePlaysACosine)
{
    const int n = 4000;
    const uint32_t inc = IncrementOf(5.0);
    for (int shape = PD::kSaw; shape <= PD::kSawPulse; ++shape) {
        if (shape == PD::kDoubleSine) continue;  // its map doubles the phase
        const auto w = UndoHighPass(Render(shape, PD::kNone, 0.0, 5.0, n));
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(w[static_cast<size_t>(i)], Cosine(Fraction(static_cast<uint32_t>(i) * inc)), 1e-4)
                << shape << " at " << i;
        // Less its DC part: the output's mean goes to 0.
    }
    // The coefficient is about 0.001, a settling time near 1000 samples. Dropping two of the three
    // seconds leaves the high-pass fully settled, and a cosine of amplitude 0.5 then has an RMS of
    // about 0.354.
    const auto out = Render(PD::kSaw, PD::kNone, 0.0, 5.0, 3 * static_cast<int>(kRate));
    EXPECT_NEAR(dsp_measure::Rms(std::span(out).subspan(2 * static_cast<size_t>(kRate))), 0.5 / std::sqrt(2.0), 0.001);
}

TEST(PhaseDistOsc, SawAtFullDepthPassesHalfTheCycleInItsFirstOnePointFivePercent)
{
    const int n = 4000;
    const uint32_t inc = IncrementOf(3.0);
    const auto w = UndoHighPass(Render(PD::kSaw, PD::kNone, 10.0, 3.0, n));
    const double corner = 0.5 - 0.5 * 0.97;  // 0.015
    for (int i = 0; i < n; ++i) {
        const double h = Fraction(static_cast<uint32_t>(i) * inc);
        // Two straight legs that meet at v = 0.5. With the corner at 0.015, h = 0.0075 gives 0.25
        // and h = 0.5075 gives 0.75. The first leg is about 33 times as steep as the plain phase
        // and magnifies phase rounding by as much.
        const double v = h < corner ? h * 0.5 / corner : 0.5 + (h - corner) * 0.5 / (1.0 - corner);
        ASSERT_NEAR(w[static_cast<size_t>(i)], Cosine(v), 2e-4) << i;
    }
}

TEST(PhaseDistOsc, ResonantWindowFallsAcrossTheCycle)
{
    // Reso1 at depth 0: the window falls from 1 to 0 over a cosine at the fundamental.
    const int n = 4000;
    const uint32_t inc = IncrementOf(4.0);
    const auto w = UndoHighPass(Render(PD::kReso1, PD::kNone, 0.0, 4.0, n));
    for (int i = 0; i < n; ++i) {
        const double h = Fraction(static_cast<uint32_t>(i) * inc);
        // The added 0.5 - 0.5 * e keeps the ends level: at h = 0 the result is the cosine's 0.5,
        // at h = 0.5 it is 0.5 - 0.25 - 0.25 = 0, and near h = 1 it returns to 0.5, so the wrap
        // makes no jump.
        const double e = 1.0 - h;
        ASSERT_NEAR(w[static_cast<size_t>(i)], 0.5 - 0.5 * e + e * Cosine(h), 1e-4) << i;
    }
}

TEST(PhaseDistOsc, TwoShapesAlternateCycleByCycle)
{
    const int n = 6000;
    const uint32_t inc = IncrementOf(4.0);
    const auto both = UndoHighPass(Render(PD::kSaw, PD::kSquare, 8.0, 4.0, n));
    const auto saw = UndoHighPass(Render(PD::kSaw, PD::kNone, 8.0, 4.0, n));
    const auto square = UndoHighPass(Render(PD::kSquare, PD::kNone, 8.0, 4.0, n));
    int cycle = 0;
    uint32_t phase = 0;
    for (int i = 0; i < n; ++i) {
        const auto& expected = cycle % 2 == 0 ? saw : square;
        ASSERT_NEAR(both[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-4) << "cycle " << cycle;
        // An unsigned sum smaller than its operand means the phase wrapped. The test comes after
        // sample i is compared, so the other shape is expected from sample i + 1 on.
        if (phase + inc < phase) ++cycle;
        phase += inc;
    }
    // Guards against a render too short to show the alternation.
    EXPECT_GT(cycle, 10);
}

TEST(PhaseDistOsc, TooHighAPitchIsSilentAndThePhaseResumesWhereItStood)
{
    const int n = 3000;
    std::vector<float> pitch(n, 0.5f);
    // 1.06 is 10.6 V.
    std::fill(pitch.begin() + 1000, pitch.begin() + 1500, 1.06f);  // above the cosine table
    auto render = [&](const std::vector<float>& p) {
        ChannelRig rig(new PD(), kRate);
        rig.Stream(PD::PN_PITCH, 0);
        rig.Set(PD::PN_DEPTH, u"6");
        rig.Record(PD::PN_AUDIO_OUT);
        rig.Start();
        return rig.Run(n, {p}, {64, 33})[0];
    };
    const auto out = render(pitch);
    for (int i = 1000; i < 1500; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
    const auto w = UndoHighPass(out);
    // The phase stands still for the 500 silent samples, so sample 1500 must equal sample 1000 of
    // an undisturbed render. Silent samples add nothing in UndoHighPass either, so this also needs
    // the oscillator to freeze its high-pass estimate.
    const auto steady = UndoHighPass(render(std::vector<float>(n, 0.5f)));
    for (int i = 1500; i < n; ++i)
        ASSERT_NEAR(w[static_cast<size_t>(i)], steady[static_cast<size_t>(i - 500)], 1e-4) << i;
}

TEST(PhaseDistOsc, ModulationDepthIsHeldAndNonFiniteInputsGiveFiniteOutput)
{
    ChannelRig rig(new PD(), kRate);
    rig.Stream(PD::PN_PITCH, 0);
    rig.Stream(PD::PN_DEPTH, 1);
    rig.Set(PD::PN_WAVE1, u"3");
    rig.Set(PD::PN_WAVE2, u"7");
    rig.Record(PD::PN_AUDIO_OUT);
    rig.Start();
    const int n = 20000;
    AudioChannels in(2, std::vector<float>(n));
    // 3e38f is finite but close to the float limit, so scaling it by 10 overflows to infinity.
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY, 3e38f, -2.0f, 0.4f, 0.6f};
    for (int i = 0; i < n; ++i) {
        // The two inputs change every 50 and every 71 samples and start at different entries, so
        // the pairs of odd values keep shifting against each other.
        in[0][static_cast<size_t>(i)] = odd[(i / 50) % 7];
        in[1][static_cast<size_t>(i)] = odd[(i / 71 + 3) % 7];
    }
    const auto out = rig.Run(n, in)[0];
    for (float s : out) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) < 2.0f);
}

TEST(TestTone, IsA1000HzSineOfFiveVolts)
{
    utility_test::ExpectRegistration({u"1 KHz Tone", MI_STRUCTURE_VIEW, NAME_TONE_1KHZ, GROUP_HIDDEN, "ug_test_tone"});
    for (float rate : {44100.0f, 96000.0f}) {
        ChannelRig rig(new ug_test_tone(), rate);
        rig.Record(ug_test_tone::PN_OUT);
        rig.Start();
        const auto out = rig.Run(static_cast<int>(rate))[0];
        // At 44100 Hz the tone passes through 441 evenly spaced phases before it repeats, so one
        // sample lands close enough to the crest for the peak check to hold.
        EXPECT_NEAR(dsp_measure::EstimateFrequency(out, rate), 1000.0, 0.05) << rate;
        EXPECT_NEAR(dsp_measure::Peak(out), 0.5, 1e-3) << rate;
        // The first sample is one step in: 6283.1855 / rate radians.
        EXPECT_FLOAT_EQ(out[0], 0.5f * std::sin(6283.1855f / rate)) << rate;
    }
}

}  // namespace
