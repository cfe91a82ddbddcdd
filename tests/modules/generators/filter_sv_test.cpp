// "SV Filter" in the headless engine: its coefficients, the response of its
// four outputs against the transfer function of its difference equations,
// the cheaper one-output routines against the full one, settling and sleep,
// and recovery from non-finite input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "modules/generators/ug_filter_sv.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

using SV = ug_filter_sv;
constexpr float kRate = 44100.0f;
// Outputs are recorded in this order, so out[k] in the tests below belongs to kOutputs[k].
constexpr int kOutputs[] = {SV::PN_LOW_PASS, SV::PN_HI_PASS, SV::PN_BAND_PASS, SV::PN_BAND_REJECT};

// Gives the text form that pin defaults take, with six decimals: 9.99 becomes "9.990000". The
// plain widening is enough for ASCII digits.
std::u16string Volts(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

TEST(SvFilter, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration({u"SV Filter", MI_STRUCTURE_VIEW, NAME_SV_FILTER, GROUP_FILTERS, "ug_filter_sv"});
    PinList pins;
    SV().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Signal", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Resonance", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Low Pass", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Hi Pass", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Band Pass", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Band Reject", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED | IO_AUDIO_NONLINEAR},
    };
    utility_test::ExpectPins(pins, 0, expected);
    EXPECT_EQ(std::u16string_view(pins[SV::PN_FREQ_SCALE].enum_list), u"1 Volt/Octave, 1 Volt/kHz ");
}

// A started filter with static controls, every output recorded.
struct Filter {
    // Controls are set and outputs recorded before Start. Cutoff, Damping and Limit are read after
    // the short run, once the controls have been reported.
    Filter(double pitch_volts, double resonance_volts, const char16_t* freq_scale = u"0", float rate = kRate)
        : rig(new SV(), rate)
    {
        rig.Set(SV::PN_PITCH, Volts(pitch_volts));
        rig.Set(SV::PN_RESONANCE, Volts(resonance_volts));
        rig.Set(SV::PN_FREQ_SCALE, freq_scale);
        for (int pin : kOutputs) rig.Record(pin);
        rig.Start();
        rig.Run(64);  // the controls report at the first block
    }
    SV* sv() { return rig.As<SV>(); }
    ChannelRig rig;
};

// With r = resonance / 10 held to 0..0.9992, damping is 2 - 2r, and cutoff is 2 pi hz / rate held
// to a limit that grows with resonance. 12 V of resonance therefore gives a damping of 0.0016, not
// a negative one.
TEST(SvFilter, CoefficientsFollowPitchAndResonance)
{
    struct Case {
        const char* name;
        double pitch, resonance;
        const char16_t* scale;
        double cutoff, damping, limit;
        float rate = kRate;
    };
    const double two_pi = 6.2831855;
    // The limit is (0.000025 i^2 + 0.009 i + 7.8) / 10 with i = int(512 r). At 5 V, i = 256 gives
    // (1.6384 + 2.304 + 7.8) / 10 = 1.174. At 9.5 V of pitch and no resonance the raw cutoff is
    // about 1.42, so 0.78 wins. At 96 kHz, 14080 Hz gives about 0.92, below its limit, and stays
    // unclamped.
    const Case cases[] = {
        {"5 V: table entry 256", 5, 5, u"0", two_pi * 440 / kRate, 1.0, 1.174},
        {"resonance 0 V", 3, 0, u"0", two_pi * 110 / kRate, 2.0, 0.78},
        {"resonance 10 V and more", 3, 12, u"0", two_pi * 110 / kRate, 0.0016, 1.8927025},
        {"high cutoff held to the limit", 9.5, 0, u"0", 0.78, 2.0, 0.78},
        {"pitch above 10 V reads 10 V", 12, 10, u"0", 1.8927025, 0.0016, 1.8927025},
        {"10 V at 96 kHz", 12, 10, u"0", two_pi * 14080 / 96000.0, 0.0016, 1.8927025, 96000.0f},
        {"1 V per kHz", 1, 5, u"1", two_pi * 1000 / kRate, 1.0, 1.174},
        {"negative kHz: the floor", -1, 5, u"1", 0.00001, 1.0, 1.174},
        {"-5 V per octave computed", -5, 5, u"0", two_pi * 440 * std::exp2(-10.0) / kRate, 1.0, 1.174},
    };
    for (const Case& c : cases) {
        Filter f(c.pitch, c.resonance, c.scale, c.rate);
        // The tolerance is relative, because the expected cutoffs run from 0.00001 at the floor to
        // 1.89; a fixed one wide enough for the top would accept anything at the floor.
        EXPECT_NEAR(f.sv()->Cutoff(), c.cutoff, c.cutoff * 1e-4) << c.name;
        EXPECT_NEAR(f.sv()->Damping(), c.damping, 1e-6) << c.name;
        EXPECT_NEAR(f.sv()->Limit(), c.limit, 1e-3) << c.name;
    }
}

// The transfer function of the step low += f band; high = x - q band - low;
// band += f high, for each output.
std::complex<double> Response(int output, double f, double q, double omega)
{
    // The output is evaluated on the unit circle, at omega radians per sample.
    const std::complex<double> zi = std::polar(1.0, -omega);  // z^-1
    // From the steps, low (1 - zi) = f zi band and band (1 - zi) = f high. Putting both into x =
    // high + q band + low and multiplying by (1 - zi)^2 gives this shared denominator. At omega =
    // 0 it is f^2, so low pass is 1 and high pass is 0.
    const std::complex<double> d = (1.0 - zi) * (1.0 - zi) + q * f * zi * (1.0 - zi) + f * f * zi;
    const std::complex<double> low = f * f * zi, high = (1.0 - zi) * (1.0 - zi);
    switch (output) {
    case SV::PN_LOW_PASS:
        return low / d;
    case SV::PN_HI_PASS:
        return high / d;
    case SV::PN_BAND_PASS:
        return f * (1.0 - zi) / d;
    // Band reject is the sum of the low and high outputs.
    default:
        return (low + high) / d;
    }
}

TEST(SvFilter, EveryOutputMatchesTheTransferFunctionOfItsSteps)
{
    struct Setting {
        double pitch, resonance;  // volts, 1 V per octave
    };
    const Setting settings[] = {{3, 0}, {5, 5}, {7, 9}, {9.5, 0}, {5, 9.9}};
    // The skipped samples let the start-up ringing die. The pole radius is sqrt(1 - q f); at 5 V
    // with 9.9 V of resonance, q = 0.02 and f = 0.0627, so the ringing shrinks by about e^-20
    // before measuring begins.
    constexpr int kLength = 16384, kSkip = 32768;
    int compared = 0;
    for (const Setting& s : settings) {
        // The coefficients as the Part computes them, in double precision.
        const double r = std::clamp(s.resonance / 10.0, 0.0, 0.9992);
        // The coefficients are worked out here, not read from the filter, so an error in its own
        // coefficients shows up as a wrong response.
        const double q = 2.0 - 2.0 * r;
        const int i = static_cast<int>(512 * r);
        const double limit = (0.000025 * i * i + 0.009 * i + 7.8) * 0.1;
        const double cutoff_hz = 440.0 * std::exp2(s.pitch - 5.0);
        const double f = std::min(2.0 * std::numbers::pi * cutoff_hz / kRate, limit);
        for (double ratio : {0.25, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0}) {
            // A whole number of cycles in the measured span.
            const double bin = std::round(cutoff_hz * ratio * kLength / kRate);
            const double hz = bin * kRate / kLength;
            // Drops tones with less than one cycle in the span and tones above 19845 Hz, such as
            // four times the 9.5 V cutoff.
            if (bin < 1 || hz > 0.45 * kRate) continue;
            ChannelRig rig(new SV(), kRate);
            rig.Stream(SV::PN_SIGNAL, 0);
            rig.Set(SV::PN_PITCH, Volts(s.pitch));
            rig.Set(SV::PN_RESONANCE, Volts(s.resonance));
            for (int pin : kOutputs) rig.Record(pin);
            rig.Start();
            const auto input = dsp_measure::Sine(kSkip + kLength, hz, kRate, 0.1);
            const auto out = rig.Run(kSkip + kLength, {input});
            for (size_t k = 0; k < std::size(kOutputs); ++k) {
                const double expected =
                    20.0 * std::log10(std::abs(Response(kOutputs[k], f, q, 2 * std::numbers::pi * hz / kRate)));
                // Deep nulls are left out, since a 0.1 dB tolerance means little on so small an
                // output.
                if (expected < -60.0) continue;
                const double measured = dsp_measure::ResponseDb(std::span(input).subspan(kSkip),
                                                                std::span(out[k]).subspan(kSkip), hz, kRate);
                ++compared;
                EXPECT_NEAR(measured, expected, 0.1) << "pitch " << s.pitch << " V, resonance " << s.resonance << " V, "
                                                     << hz << " Hz, output " << kOutputs[k];
            }
        }
    }
    // Keeps the two skips above from emptying the test unnoticed. Five settings, seven ratios and
    // four outputs give at most 140 comparisons.
    EXPECT_GT(compared, 100);
}

// Renders the filter with the given outputs wired; "Resonance" streams a
// constant when `full` (which makes every routine the per-sample one).
AudioChannels RenderWired(std::initializer_list<int> wired, bool pitch_streams, bool full,
                          const std::vector<float>& signal, const std::vector<float>& pitch)
{
    ChannelRig rig(new SV(), kRate);
    // The second argument is the index of the channel in the list handed to Run: 0 signal, 1
    // pitch, 2 resonance. Pitch and resonance are passed in either case but wired just when they
    // stream.
    rig.Stream(SV::PN_SIGNAL, 0);
    if (pitch_streams)
        rig.Stream(SV::PN_PITCH, 1);
    else
        rig.Set(SV::PN_PITCH, u"6");
    // The streamed constant 0.7 and the static 7 V are the same resonance, so the two wirings
    // differ in routine and not in sound.
    if (full)
        rig.Stream(SV::PN_RESONANCE, 2);
    else
        rig.Set(SV::PN_RESONANCE, u"7");
    for (int pin : wired) rig.Record(pin);
    rig.Start();
    const std::vector<float> resonance(signal.size(), 0.7f);
    // Uneven block sizes make the routines carry their state across boundaries at changing places.
    return rig.Run(static_cast<int>(signal.size()), {signal, pitch, resonance}, {64, 29});
}

// Compares low-pass-only and high-pass-only renders with a render that has both outputs wired,
// once with static and once with swept pitch.
TEST(SvFilter, OneOutputRoutinesGiveTheFullRoutinesSamples)
{
    const int n = 20000;
    std::vector<float> signal(n), pitch(n);
    for (int i = 0; i < n; ++i) {
        signal[static_cast<size_t>(i)] = 0.3f * static_cast<float>(std::sin(i * 0.05) + std::sin(i * 0.31));
        pitch[static_cast<size_t>(i)] = 0.6f;
    }
    // Pitch swept through the table, then negative (computed, with its
    // floor) in the second half.
    std::vector<float> sweep(n);
    // The ramp runs from 0.9 down to almost -0.3 and crosses zero at i = 15000, so one render
    // covers both the table path and the computed path.
    for (int i = 0; i < n; ++i) sweep[static_cast<size_t>(i)] = 0.9f - 1.2f * static_cast<float>(i) / n;
    for (bool pitch_streams : {false, true}) {
        const auto& p = pitch_streams ? sweep : pitch;
        // Recording order sets the index: full[0] is low pass and full[1] is high pass.
        const auto full = RenderWired({SV::PN_LOW_PASS, SV::PN_HI_PASS}, pitch_streams, true, signal, p);
        EXPECT_EQ(RenderWired({SV::PN_LOW_PASS}, pitch_streams, false, signal, p)[0], full[0]) << pitch_streams;
        EXPECT_EQ(RenderWired({SV::PN_HI_PASS}, pitch_streams, false, signal, p)[0], full[1]) << pitch_streams;
    }
}

// A filter fed by a scripted source, the given outputs recorded.
struct ScriptedFilter {
    // Unlike Filter, this does not start the rig: a test first scripts the source and then calls
    // Start. "Pitch" keeps its default of 5 V, 440 Hz.
    ScriptedFilter(std::initializer_list<int> wired, const char16_t* resonance) : rig(new SV(), kRate)
    {
        source = rig.h.Add(new ug_test_signal());
        rig.h.Connect(source, ug_test_signal::PN_OUT, rig.module, SV::PN_SIGNAL);
        rig.Set(SV::PN_RESONANCE, resonance);
        for (int pin : wired) rig.Record(pin);
    }
    ChannelRig rig;
    ug_test_signal* source = nullptr;
};

TEST(SvFilter, ASettledFilterHoldsItsSteadyOutputsAndSleeps)
{
    // A tenth of a second of tone, after which the input stays constant for the rest of the three
    // seconds.
    constexpr int kTone = 4410;
    const int n = 3 * static_cast<int>(kRate);
    // (Much closer to the highest resonance a static input leaves the float
    // recursion in a limit cycle of about 1e-6, and the filter stays awake.)
    for (const char16_t* resonance : {u"0", u"5", u"9.5"}) {
        // Every output, only low-pass, only high-pass.
        ScriptedFilter all({SV::PN_LOW_PASS, SV::PN_HI_PASS, SV::PN_BAND_PASS, SV::PN_BAND_REJECT}, resonance);
        ScriptedFilter low({SV::PN_LOW_PASS}, resonance);
        ScriptedFilter high({SV::PN_HI_PASS}, resonance);
        AudioChannels outputs[3];
        // Index 0 is the full wiring, 1 low pass alone and 2 high pass alone; the comparisons
        // below rely on this order.
        ScriptedFilter* filters[] = {&all, &low, &high};
        for (size_t k = 0; k < 3; ++k) {
            // A tone, then the input holds 3 V.
            filters[k]->source->Streaming(dsp_measure::Sine(kTone, 300.0, kRate, 0.3)).Static(0.3f);
            filters[k]->rig.Start();
            outputs[k] = filters[k]->rig.Run(n);
            EXPECT_TRUE(filters[k]->rig.module->IsIdle()) << k;
            EXPECT_TRUE(filters[k]->rig.As<SV>()->IsSettled()) << k;
        }
        const auto& o = outputs[0];
        // At rest band and high are 0, so low equals the input and band reject, low + high, equals
        // it too. The two zeros are checked exactly, the 0.3 values within float rounding.
        EXPECT_FLOAT_EQ(o[0].back(), 0.3f);  // low pass
        EXPECT_EQ(o[1].back(), 0.0f);        // high pass
        EXPECT_EQ(o[2].back(), 0.0f);        // band pass
        EXPECT_FLOAT_EQ(o[3].back(), 0.3f);  // band reject
        // The one-output wirings ring and settle exactly as the full one.
        EXPECT_EQ(outputs[1][0], o[0]);
        EXPECT_EQ(outputs[2][0], o[1]);
        // It still rings after the input stops: no jump to the steady state.
        for (size_t k = 0; k < 4; ++k) {
            double largest = 0.0;
            // Starts one sample after the input changes to its held value, so the step of the
            // input itself, which high pass lets through, is not counted as a jump of the filter.
            for (int i = kTone + 1; i < n; ++i)
                largest = std::max(largest, std::fabs(static_cast<double>(o[k][static_cast<size_t>(i)]) -
                                                      o[k][static_cast<size_t>(i - 1)]));
            EXPECT_LT(largest, 0.1) << "output " << k;
        }
    }
}

TEST(SvFilter, AStaticInputFromTheStartSettlesAtOnceAndANewValueWakesIt)
{
    ScriptedFilter f({SV::PN_LOW_PASS}, u"5");
    // 0.2 is held for exactly 20000 samples; the runs below are cut to that length.
    f.source->Static(0.2f, 20000).Static(0.5f);
    f.rig.Start();
    // Taken as the state at start: no transient, and asleep after one block.
    const auto first = f.rig.Run(256)[0];
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](float s) { return s == 0.2f; }));
    EXPECT_TRUE(f.rig.module->IsIdle());
    EXPECT_EQ(f.rig.module->EventCount(), 0);
    // Together with the first 256 samples this ends at sample 20000, so the next run begins where
    // the input turns to 0.5.
    f.rig.Run(20000 - 256);
    const auto second = f.rig.Run(3 * static_cast<int>(kRate))[0];
    // 100 samples is about one period at 440 Hz, early enough to show that the change woke the
    // filter and did not wait for the end of the run.
    EXPECT_GT(second[100], 0.2f);  // moving toward the new value
    EXPECT_FLOAT_EQ(second.back(), 0.5f);
    EXPECT_TRUE(f.rig.module->IsIdle());
}

// Renders one tone with and without corrupted stretches. The corrupted output must be finite
// throughout and must rejoin the other one, because a NaN left in the recursion would otherwise
// feed back without end.
TEST(SvFilter, NonFiniteInputLeavesTheOutputFiniteAndDoesNotStick)
{
    const int n = 2 * static_cast<int>(kRate);
    auto clean = dsp_measure::Sine(n, 700.0, kRate, 0.5);
    auto dirty = clean;
    for (int i = 1000; i < 1100; ++i) dirty[static_cast<size_t>(i)] = std::nanf("");
    // The signs alternate, so adding neighbouring samples in the recursion can also produce NaN
    // from infinity minus infinity.
    for (int i = 2000; i < 2010; ++i) dirty[static_cast<size_t>(i)] = i % 2 ? INFINITY : -INFINITY;
    // Finite, but close to the largest float of about 3.4e38, so it can pass a test of the input
    // alone and still overflow inside the steps.
    dirty[3000] = 3e38f;
    auto render = [&](const std::vector<float>& signal) {
        ChannelRig rig(new SV(), kRate);
        rig.Stream(SV::PN_SIGNAL, 0);
        rig.Set(SV::PN_RESONANCE, u"9");
        for (int pin : kOutputs) rig.Record(pin);
        rig.Start();
        return rig.Run(n, {signal});
    };
    const auto a = render(clean), b = render(dirty);
    // Sample 47100 of 88200. At 9 V of resonance the ringing falls by a factor e in about 160
    // samples, so a second is plenty for both renders to meet.
    const int recovered = 3000 + static_cast<int>(kRate);  // within a second of clean input
    for (size_t k = 0; k < std::size(kOutputs); ++k) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(b[k][static_cast<size_t>(i)])) << "output " << k << " at " << i;
            if (i >= recovered) {
                ASSERT_NEAR(b[k][static_cast<size_t>(i)], a[k][static_cast<size_t>(i)], 1e-5) << k << " at " << i;
            }
        }
    }
}

TEST(SvFilter, OutputDoesNotDependOnTheHostsBlockSizes)
{
    const int n = 8000;
    std::vector<float> signal(n), pitch(n), resonance(n);
    for (int i = 0; i < n; ++i) {
        // All three inputs stream and move constantly, so a control taken once per block instead
        // of per sample would make the result depend on the block size. Pitch covers 1 to 9 V and
        // resonance 0 to 10 V.
        signal[static_cast<size_t>(i)] = 0.4f * static_cast<float>(std::sin(i * 0.07));
        pitch[static_cast<size_t>(i)] = 0.5f + 0.4f * static_cast<float>(std::sin(i * 0.001));
        resonance[static_cast<size_t>(i)] = 0.5f + 0.5f * static_cast<float>(std::sin(i * 0.0007));
    }
    auto render = [&](const std::vector<int>& blocks) {
        ChannelRig rig(new SV(), kRate);
        rig.Stream(SV::PN_SIGNAL, 0);
        rig.Stream(SV::PN_PITCH, 1);
        rig.Stream(SV::PN_RESONANCE, 2);
        for (int pin : kOutputs) rig.Record(pin);
        rig.Start();
        return rig.Run(n, {signal, pitch, resonance}, blocks);
    };
    const auto reference = render({64});
    // Exact equality on all four outputs, with blocks of 3, 200 and 17 samples against a steady
    // 64.
    EXPECT_EQ(render({3, 200, 17}), reference);
}

// The steps as the filter's description orders them, in single precision:
// low += f band; high = x - q band - low; band += f high, the denormal
// guard on band after each step.
struct WrittenSteps {
    float low = 0.0f, band = 0.0f;
    std::array<float, 4> Step(float x, float f, float q)
    {
        // The order is part of the definition: low uses band from the previous call, while high
        // uses the low just computed.
        low = low + f * band;
        const float high = x - q * band - low;
        // Near 1e-18 a float has steps of about 1e-25, so a band value well below that is rounded
        // away by the addition and the subtraction returns 0. A value like 0.1 passes through
        // unchanged.
        const float lifted = band + f * high + 1e-18f;
        band = lifted - 1e-18f;
        // The array follows the pin order from "Low Pass" on, which lets the test turn a pin
        // number into an index.
        return {low, high, band, low + high};
    }
};

// Runs each wiring at each setting and follows it with WrittenSteps, fed the same input and the
// filter's own coefficients. That isolates the arithmetic of the routines, since the coefficients
// have tests of their own.
TEST(SvFilter, EveryRoutineStaysWithinAMillionthOfTheStepsAsWritten)
{
    struct Setting {
        double pitch, resonance;  // volts
    };
    // 9.99 V gives r = 0.999, just under the 0.9992 cap, so damping is 0.002 and rounding
    // differences have the longest time to build up.
    const Setting settings[] = {{3, 0}, {5, 5}, {7, 9}, {9.5, 0}, {5, 9.9}, {2, 9.99}};
    // Wired outputs (which picks the routine) and whether the controls stream.
    struct Wiring {
        std::vector<int> outputs;
        bool pitch_streams, resonance_streams;
    };
    const Wiring wirings[] = {
        {{SV::PN_LOW_PASS, SV::PN_HI_PASS, SV::PN_BAND_PASS, SV::PN_BAND_REJECT}, false, false},
        {{SV::PN_LOW_PASS}, false, false},
        {{SV::PN_HI_PASS}, false, false},
        {{SV::PN_LOW_PASS}, true, false},
        {{SV::PN_LOW_PASS, SV::PN_HI_PASS, SV::PN_BAND_PASS, SV::PN_BAND_REJECT}, true, true},
    };
    const int n = 40000;
    std::vector<float> signal(n), pitch(n), resonance(n);
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<size_t>(i);
        // Two tones, one tone, then silence: the state decays to nothing.
        const double tones = std::sin(i * 0.05) + std::sin(i * 0.31) * (i < n / 3 ? 1.0 : 0.0);
        // Two tones up to sample 13332, one up to 26665, then zeros, which bring the denormal
        // guard into play as the state decays.
        signal[s] = i < 2 * n / 3 ? 0.3f * static_cast<float>(tones) : 0.0f;
    }
    for (const Setting& setting : settings) {
        for (const Wiring& w : wirings) {
            for (int i = 0; i < n; ++i) {
                const auto s = static_cast<size_t>(i);
                // The streamed pitch swings half a volt either side of the setting, so at 9.5 V it
                // reaches 10 V and the cutoff limit.
                pitch[s] = static_cast<float>(setting.pitch / 10.0 + 0.05 * std::sin(i * 0.001));
                resonance[s] = static_cast<float>(setting.resonance / 10.0);
            }
            ChannelRig rig(new SV(), kRate);
            rig.Stream(SV::PN_SIGNAL, 0);
            if (w.pitch_streams)
                rig.Stream(SV::PN_PITCH, 1);
            else
                rig.Set(SV::PN_PITCH, Volts(setting.pitch));
            if (w.resonance_streams)
                rig.Stream(SV::PN_RESONANCE, 2);
            else
                rig.Set(SV::PN_RESONANCE, Volts(setting.resonance));
            for (int pin : w.outputs) rig.Record(pin);
            rig.Start();
            const auto out = rig.Run(n, {signal, pitch, resonance}, {64, 29});
            SV* sv = rig.As<SV>();
            // The reference starts from zero state, and the stream starts with sin(0) = 0, so both
            // begin at rest.
            WrittenSteps steps;
            double largest = 0.0;
            for (int i = 0; i < n; ++i) {
                const auto s = static_cast<size_t>(i);
                // Read after the run, which is valid for static controls because they did not
                // change; a streaming control is replaced sample by sample below.
                float f = sv->Cutoff(), q = sv->Damping();
                if (w.resonance_streams) q = SV::ResonanceToDamping(resonance[s]);
                if (w.pitch_streams) {
                    // The limit follows resonance, so it has to be looked up per sample when
                    // resonance streams; otherwise the filter's current one holds for the whole
                    // run.
                    const float limit = w.resonance_streams ? sv->ResonanceLimit(resonance[s]) : sv->Limit();
                    const float c = sv->PitchToCoefficient(pitch[s]);
                    f = c < limit ? c : limit;
                }
                const auto expected = steps.Step(signal[s], f, q);
                for (size_t k = 0; k < w.outputs.size(); ++k) {
                    // Relies on the four output pins being consecutive: "Hi Pass" minus "Low Pass"
                    // is 1, the place of high in the Step array.
                    const auto pin = static_cast<size_t>(w.outputs[k] - SV::PN_LOW_PASS);
                    largest = std::max(largest, std::fabs(static_cast<double>(out[k][s]) - expected[pin]));
                }
            }
            // The bound is on the largest absolute error over the whole run, so a slow drift of
            // one routine fails just as a single wrong sample does.
            EXPECT_LT(largest, 1e-6) << "pitch " << setting.pitch << " V, resonance " << setting.resonance
                                     << " V, outputs " << w.outputs.size() << (w.pitch_streams ? ", pitch streams" : "")
                                     << (w.resonance_streams ? ", resonance streams" : "");
        }
    }
}

}  // namespace
