// "Oscillator" in the headless engine: tuning at several rates, the pitch
// laws, the band-limited waveforms against their additive recipes, table
// cross-fades, pulse width, hard sync, phase modulation and the noises.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "modules/generators/OscillatorTables.h"
#include "modules/generators/ug_oscillator2.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

using Osc = ug_oscillator2;

// Samples at the start that belong to the first table cross-fade.
constexpr int kSettle = 64;

std::u16string Volts(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

const char16_t* WaveformText(int waveform)
{
    static const char16_t* kTexts[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6"};
    return kTexts[waveform];
}

// An oscillator with static pitch `volts`, recording "Audio Out".
struct StaticOsc {
    StaticOsc(int waveform, double volts, float rate = 44100.0f) : rig(new Osc(), rate)
    {
        rig.Set(Osc::PN_WAVEFORM, WaveformText(waveform));
        rig.Set(Osc::PN_PITCH, Volts(volts));
        rig.Record(Osc::PN_AUDIO_OUT);
    }
    std::vector<float> Run(int frames)
    {
        rig.Start();
        return rig.Run(frames)[0];
    }
    ChannelRig rig;
};

// The increment a pitch (volts) gets at a rate, from the pitch table.
uint32_t IncrementOf(double volts, float rate)
{
    ULookup_Integer table;
    FillOscPitchTable(table, rate);
    return OctavePitchToIncrement(static_cast<float>(volts / 10.0), table.Data());
}

std::span<const float> After(const std::vector<float>& x, size_t skip)
{
    return std::span(x).subspan(skip);
}

TEST(Oscillator, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration(
        {u"Oscillator", MI_STRUCTURE_VIEW, NAME_OSCILLATOR, GROUP_WAVEFORM, "ug_oscillator2"});
    PinList pins;
    Osc().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Pulse Width", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Waveform", DR_IN, DT_ENUM, u"1", IO_AUDIO_NONLINEAR},
        {u"Audio Out", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Sync", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        {u"Phase Mod", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED},
        {u"PM Depth", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Smooth Peaks (Gibbs Effect)", DR_IN, DT_BOOL, u"1", IO_MINIMISED},
        {u"Sync X-Fade (Anti Alias)", DR_IN, DT_BOOL, u"1", IO_MINIMISED},
    };
    utility_test::ExpectPins(pins, 0, expected);
    EXPECT_EQ(std::u16string_view(pins[Osc::PN_WAVEFORM].enum_list),
              u"Sine, Saw, Ramp, Triangle, Pulse,White Noise,Pink Noise");
    EXPECT_EQ(std::u16string_view(pins[Osc::PN_SYNC].enum_list), u"100, 0, 5, -5");
}

// ---------------------------------------------------------------- tuning

TEST(Oscillator, EveryPitchedWaveformAtFiveVoltsIs440HzAtEveryRate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (int waveform : {Osc::kSine, Osc::kSaw, Osc::kRamp, Osc::kTriangle, Osc::kPulse}) {
            StaticOsc osc(waveform, 5.0, rate);
            const auto out = osc.Run(static_cast<int>(rate) + kSettle);
            EXPECT_NEAR(dsp_measure::EstimateFrequency(After(out, kSettle), rate), 440.0, 0.05)
                << "rate " << rate << " waveform " << waveform;
        }
    }
}

TEST(Oscillator, OneVoltPerOctaveHoldsOverTenOctaves)
{
    for (int volts = 0; volts <= 10; ++volts) {
        StaticOsc osc(Osc::kSine, volts, 44100.0f);
        const auto out = osc.Run(2 * 44100);
        const double expected = 440.0 * std::exp2(volts - 5.0);
        EXPECT_NEAR(dsp_measure::EstimateFrequency(After(out, kSettle), 44100.0), expected, expected * 2e-5)
            << volts << " V";
    }
}

TEST(Oscillator, OneVoltPerKilohertzHoldsOverItsRange)
{
    for (double volts : {0.05, 0.5, 1.0, 2.5, 5.0, 10.0, 15.0, 19.0}) {
        StaticOsc osc(Osc::kSine, volts, 44100.0f);
        osc.rig.Set(Osc::PN_FREQ_SCALE, u"1");
        const auto out = osc.Run(44100 + kSettle);
        const double expected = 1000.0 * volts;
        EXPECT_NEAR(dsp_measure::EstimateFrequency(After(out, kSettle), 44100.0), expected, expected * 2e-5 + 0.01)
            << volts << " V";
    }
}

TEST(Oscillator, WithinTwoHalfStepsOfNyquistTheOutputIsSilent)
{
    // 10.6 V: 20.5 kHz at 44.1 kHz, above the fundamental's table.
    for (int waveform : {Osc::kSine, Osc::kSaw, Osc::kRamp, Osc::kTriangle, Osc::kPulse}) {
        StaticOsc osc(waveform, 10.6, 44100.0f);
        const auto out = osc.Run(4096);
        EXPECT_EQ(dsp_measure::Peak(After(out, kSettle)), 0.0) << waveform;
        EXPECT_EQ(osc.rig.As<Osc>()->CurrentTable(), &SilentWaveTable()) << waveform;
    }
}

// ---------------------------------------------------------------- harmonic content

struct RecipeCase {
    const char* name;
    int waveform;
    bool smooth;
    double pulse_width_volts;  // pulse only
};

// The oscillator's output against the additive recipe of the table it must
// read at this increment, in double precision, over one second.
struct RecipeCheck {
    double peak_error = 0.0;
    double error_bound = 0.0;  // of reading the 512-point table by linear interpolation
    double worst_alias = 0.0;  // of the harmonics the table leaves out
    int top = 0;
};

RecipeCheck CheckAgainstRecipe(const RecipeCase& c, double volts, float rate)
{
    const bool triangle = c.waveform == Osc::kTriangle;
    const std::vector<int> tops = triangle
                                      ? std::vector<int>{1, 3, 5, 9, 13, 19, 27, 39, 57, 81, 115, 163, 231, 255}
                                      : std::vector<int>{1, 2, 3, 5, 8, 12, 17, 25, 36, 51, 73, 104, 148, 210, 256};
    const uint32_t inc = IncrementOf(volts, rate);
    RecipeCheck result;
    // The richest table whose top harmonic stays two half steps below Nyquist.
    for (int top : tops)
        if (static_cast<uint32_t>(2147483648.0 / top * 0.8908987181403393) >= inc) result.top = top;

    std::vector<int> harmonics;
    for (int h = 1; h <= result.top; ++h)
        if (!triangle || h % 2 == 1) harmonics.push_back(h);
    const int v = static_cast<int>(harmonics.size()) - 1;
    std::vector<double> amplitude;
    for (int j = 0; j <= v; ++j) {
        const int h = harmonics[static_cast<size_t>(j)];
        const double w = c.smooth ? 0.54 + 0.46 * std::cos(std::numbers::pi * (h - 1) / (v + 1)) : 1.0;
        const double a = triangle ? (h % 4 == 1 ? 0.405 : -0.405) / (static_cast<double>(h) * h) : -0.32 / h;
        amplitude.push_back(w * a);
    }
    const bool pulse = c.waveform == Osc::kPulse;
    // Linear interpolation between points 2 pi / 512 apart misses a harmonic
    // h of amplitude a by at most a (pi h / 512)^2 / 2; a pulse reads twice.
    for (int j = 0; j <= v; ++j) {
        const double e = std::numbers::pi * harmonics[static_cast<size_t>(j)] / 512.0;
        result.error_bound += std::fabs(amplitude[static_cast<size_t>(j)]) * e * e / 2.0 * (pulse ? 2.0 : 1.0);
    }
    result.error_bound += 1e-5;  // float samples and table entries
    const auto offset = static_cast<uint32_t>((1.0f - static_cast<float>(c.pulse_width_volts / 10.0)) * 2147483648.0f);
    auto recipe = [&](uint32_t phase) {
        const double x = 2.0 * std::numbers::pi * phase / 4294967296.0;
        double s = 0.0;
        for (int j = 0; j <= v; ++j)
            s += amplitude[static_cast<size_t>(j)] * std::sin(harmonics[static_cast<size_t>(j)] * x);
        return s;
    };

    StaticOsc osc(c.waveform, volts, rate);
    osc.rig.Set(Osc::PN_SMOOTH_PEAKS, c.smooth ? u"1" : u"0");
    if (pulse) osc.rig.Set(Osc::PN_PULSE_WIDTH, Volts(c.pulse_width_volts));
    const int n = static_cast<int>(rate);
    const auto out = osc.Run(n + kSettle);
    for (int i = kSettle; i < n + kSettle; ++i) {
        const uint32_t phase = static_cast<uint32_t>(i) * inc;
        const double expected = pulse ? recipe(phase - offset) - recipe(phase) : recipe(phase);
        result.peak_error = std::max(result.peak_error, std::fabs(out[static_cast<size_t>(i)] - expected));
    }
    // Where each harmonic above the table's top would land, folded below
    // Nyquist, if the table held it.
    const double f = inc * static_cast<double>(rate) / 4294967296.0;
    const auto span = After(out, kSettle);
    for (int m = result.top + 1; m <= tops.back(); ++m) {
        if (triangle && m % 2 == 0) continue;
        double alias = std::fmod(m * f, rate);
        if (alias > rate / 2) alias = rate - alias;
        // Skip places the wanted harmonics occupy (within four bins).
        const double nearest = std::round(alias / f) * f;
        if (std::fabs(alias - nearest) < 5.0 && nearest <= result.top * f) continue;
        result.worst_alias = std::max(result.worst_alias, dsp_measure::WindowedToneAmplitude(span, alias, rate));
    }
    return result;
}

TEST(Oscillator, WaveformsMatchTheirAdditiveRecipeAndLeaveNothingAboveNyquist)
{
    // Within the error of linear interpolation in the table (up to 0.2 of
    // the 1.0 peak to peak near a saw's jump when the table holds 256
    // harmonics, 0.004 at 440 Hz), and every harmonic the table leaves out
    // stays at least 90 dB below the fundamental wherever it would alias.
    const RecipeCase cases[] = {
        {"plain saw", Osc::kSaw, false, 0.0},     {"smooth saw", Osc::kSaw, true, 0.0},
        {"triangle", Osc::kTriangle, false, 0.0}, {"square", Osc::kPulse, false, 0.0},
        {"pulse 25 %", Osc::kPulse, true, 5.0},
    };
    for (const RecipeCase& c : cases) {
        for (double volts : {2.0, 5.0, 8.0}) {
            const RecipeCheck r = CheckAgainstRecipe(c, volts, 44100.0f);
            EXPECT_LT(r.peak_error, r.error_bound) << c.name << " at " << volts << " V (top " << r.top << ")";
            EXPECT_LT(r.worst_alias, 1e-5) << c.name << " at " << volts << " V (top " << r.top << ")";
        }
    }
}

// ---------------------------------------------------------------- table changes

// A pitch (volts) just off the increment `boundary`, on the given side.
double VoltsNear(uint32_t boundary, float rate, double side)
{
    const double hz = boundary * static_cast<double>(rate) / 4294967296.0;
    return 5.0 + std::log2(hz / 440.0) + side * 0.0002;
}

TEST(Oscillator, ATableChangeIsCrossFadedOverTwentySamples)
{
    const float rate = 44100.0f;
    const WavetableSet& saw = PlainSawWaveSet();
    const size_t poorer = 7;  // the table chosen just above the boundary
    const uint32_t boundary = saw[poorer].minIncrement;
    const auto below = static_cast<float>(VoltsNear(boundary, rate, -1.0) / 10.0);
    const auto above = static_cast<float>(VoltsNear(boundary, rate, +1.0) / 10.0);
    ULookup_Integer table;
    FillOscPitchTable(table, rate);
    ASSERT_LT(OctavePitchToIncrement(below, table.Data()), boundary);
    ASSERT_GE(OctavePitchToIncrement(above, table.Data()), boundary);

    // The pitch streams: just below the boundary, across it for 30 samples
    // from 1000, then back just below, where the poorer table stays.
    const int n = 2000, up = 1000, down = 1030;
    std::vector<float> pitch(n, below);
    std::fill(pitch.begin() + up, pitch.begin() + down, above);
    ChannelRig rig(new Osc(), rate);
    rig.Set(Osc::PN_WAVEFORM, u"1");
    rig.Set(Osc::PN_SMOOTH_PEAKS, u"0");
    rig.Stream(Osc::PN_PITCH, 0);
    rig.Record(Osc::PN_AUDIO_OUT);
    rig.Start();
    const auto out = rig.Run(n, {pitch}, {64, 19})[0];
    EXPECT_EQ(rig.As<Osc>()->CurrentTable(), &saw[poorer]);

    // Checked on the 32-sample grid, the change starts at 1024: from the
    // old table's reading to the new one's in steps of 1/21.
    const int fade = 1024;
    const float* old_table = saw[poorer - 1].Data();
    const float* new_table = saw[poorer].Data();
    uint32_t phase = 0;
    double largest_change = 0.0;
    for (int i = 0; i < n; ++i) {
        const float was = ReadWaveTable(old_table, phase);
        const float now = ReadWaveTable(new_table, phase);
        float expected = i < fade ? was : now;
        if (i >= fade && i < fade + Osc::kTableFadeSamples) {
            const float x = static_cast<float>(Osc::kTableFadeSamples - (i - fade)) / 21.0f;
            expected = (1.0f - x) * now + x * was;
            largest_change = std::max(largest_change, std::fabs(static_cast<double>(now) - was));
        }
        if (i >= kSettle) {
            ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 2e-6) << i;
        }
        phase += OctavePitchToIncrement(pitch[static_cast<size_t>(i)], table.Data());
    }
    // The tables differ by several percent of full scale: switched at once
    // that would be a click.
    EXPECT_GT(largest_change, 0.02);
}

TEST(Oscillator, ATableStaysUntilThePitchFallsAHalfStepBelowItsBoundary)
{
    const float rate = 44100.0f;
    const WavetableSet& saw = SmoothSawWaveSet();
    const size_t poorer = 9;
    const uint32_t boundary = saw[poorer].minIncrement;
    const double above = VoltsNear(boundary, rate, +1.0);
    const double just_below = VoltsNear(boundary, rate, -1.0);
    const double half_step_below = VoltsNear(saw[poorer].switchDownIncrement, rate, -1.0);
    struct Step {
        double volts;
        size_t table;
    };
    const Step steps[] = {{above, poorer}, {just_below, poorer}, {half_step_below, poorer - 1}, {above, poorer}};
    std::vector<float> pitch;
    for (const Step& s : steps) pitch.insert(pitch.end(), 512, static_cast<float>(s.volts / 10.0));
    ChannelRig rig(new Osc(), rate);
    rig.Stream(Osc::PN_PITCH, 0);
    rig.Record(Osc::PN_AUDIO_OUT);
    rig.Start();
    for (size_t k = 0; k < std::size(steps); ++k) {
        rig.Run(512, {std::vector<float>(pitch.begin() + 512 * static_cast<long>(k),
                                         pitch.begin() + 512 * static_cast<long>(k + 1))});
        EXPECT_EQ(rig.As<Osc>()->CurrentTable(), &saw[steps[k].table]) << "step " << k;
    }
}

// ---------------------------------------------------------------- pulse width

TEST(Oscillator, PulseWidthSetsTheDutyCycleAroundAZeroMean)
{
    struct Case {
        double volts;
        double high_fraction;  // of the cycle at the upper level, 1 - d
    };
    for (const Case c : {Case{0.0, 0.5}, Case{5.0, 0.25}, Case{-5.0, 0.75}, Case{9.0, 0.05}}) {
        StaticOsc osc(Osc::kPulse, 2.0, 44100.0f);  // 55 Hz: long flat levels
        osc.rig.Set(Osc::PN_PULSE_WIDTH, Volts(c.volts));
        const auto out = osc.Run(44100 + kSettle);
        const auto span = After(out, kSettle);
        const double d = (1.0 - c.volts / 10.0) / 2.0;
        // Levels 1 - d and -d: count the samples above the middle.
        const double middle = 0.5 - d;
        const auto high = std::count_if(span.begin(), span.end(), [&](float s) { return s > middle; });
        EXPECT_NEAR(static_cast<double>(high) / span.size(), d, 0.005) << c.volts << " V";
        double mean = 0.0;
        for (float s : span) mean += s;
        EXPECT_NEAR(mean / span.size(), 0.0, 0.003) << c.volts << " V";
        EXPECT_NEAR(*std::max_element(span.begin(), span.end()), 1.0 - d, 0.1) << c.volts << " V";
        EXPECT_NEAR(*std::min_element(span.begin(), span.end()), -d, 0.1) << c.volts << " V";
    }
}

TEST(Oscillator, PulseWidthIsHeldAtNinetyNinePercentAndStreamsAsItHolds)
{
    auto render = [](const char16_t* width, bool stream) {
        ChannelRig rig(new Osc(), 44100.0f);
        rig.Set(Osc::PN_WAVEFORM, u"4");
        rig.Set(Osc::PN_PITCH, u"4");
        if (stream)
            rig.Stream(Osc::PN_PULSE_WIDTH, 0);
        else
            rig.Set(Osc::PN_PULSE_WIDTH, width);
        rig.Record(Osc::PN_AUDIO_OUT);
        rig.Start();
        const float value =
            stream ? std::stof(std::string(width, width + std::char_traits<char16_t>::length(width))) / 10.0f : 0.0f;
        return rig.Run(8192, {std::vector<float>(8192, value)})[0];
    };
    EXPECT_EQ(render(u"12", false), render(u"9.9", false));
    EXPECT_EQ(render(u"-30", false), render(u"-9.9", false));
    EXPECT_NE(render(u"9.8", false), render(u"9.9", false));
    // The streaming-width routine gives what the static one gives.
    EXPECT_EQ(render(u"3", true), render(u"3", false));
    EXPECT_EQ(render(u"12", true), render(u"9.9", false));
}

// ---------------------------------------------------------------- sync and phase modulation

// The sine table the oscillator reads at this pitch (one table, no fades
// once it runs).
float Sine(uint32_t phase)
{
    return ReadWaveTable(SineWaveSet().front().Data(), phase);
}

// A square sync signal: low 60 samples, then through a crossing (-0.3 to
// 0.1: a quarter of the sample lies after it), high for 40.
std::vector<float> SyncSignal(int n)
{
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int k = i % 100;
        s[static_cast<size_t>(i)] = k < 59 ? -0.5f : k == 59 ? -0.3f : k == 60 ? 0.1f : 0.5f;
    }
    return s;
}

TEST(Oscillator, HardSyncRestartsTheCycleAtTheCrossingWithOrWithoutTheAntiAliasFade)
{
    const float rate = 44100.0f;
    const double volts = 3.3;
    const uint32_t inc = IncrementOf(volts, rate);
    const int n = 1000;
    const auto sync = SyncSignal(n);
    for (bool fade : {false, true}) {
        ChannelRig rig(new Osc(), rate);
        rig.Set(Osc::PN_WAVEFORM, u"0");
        rig.Set(Osc::PN_PITCH, Volts(volts));
        rig.Set(Osc::PN_SYNC_XFADE, fade ? u"1" : u"0");
        rig.Stream(Osc::PN_SYNC, 0);
        rig.Record(Osc::PN_AUDIO_OUT);
        rig.Start();
        const auto out = rig.Run(n, {sync}, {64, 13, 100})[0];
        // The model: the phase runs free and restarts at each rise; with the
        // fade the four samples after a rise mix in the free-running phase.
        uint32_t phase = 0, gap = 0;
        int fading = 0;
        for (int i = 0; i < n; ++i) {
            const float before = i > 0 ? sync[static_cast<size_t>(i - 1)] : -0.5f;
            const float now = sync[static_cast<size_t>(i)];
            if (before <= 0.0f && now > 0.0f) {
                const float after = now / (now - before);
                const auto fresh = static_cast<uint32_t>(static_cast<double>(after) * inc);
                gap = phase - fresh;
                phase = fresh;
                fading = fade ? Osc::kSyncFadeSamples : 0;
            }
            float expected = Sine(phase);
            if (fading > 0) {
                const float x = static_cast<float>(fading) * 0.2f;
                expected = (1.0f - x) * expected + x * Sine(phase + gap);
                --fading;
            }
            if (i >= kSettle) {
                ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 2e-6) << "fade " << fade << " at " << i;
            }
            phase += inc;
        }
    }
}

TEST(Oscillator, PhaseModulationOffsetsThePhaseOneSampleLate)
{
    const float rate = 44100.0f;
    const uint32_t inc = IncrementOf(4.0, rate);
    const int n = 2000;
    std::vector<float> pm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pm[static_cast<size_t>(i)] = 0.3f * static_cast<float>(std::sin(i * 0.01));
    ChannelRig rig(new Osc(), rate);
    rig.Set(Osc::PN_WAVEFORM, u"0");
    rig.Set(Osc::PN_PITCH, u"4");
    rig.Set(Osc::PN_PM_DEPTH, u"10");
    rig.Stream(Osc::PN_PHASE_MOD, 0);
    rig.Record(Osc::PN_AUDIO_OUT);
    rig.Start();
    const auto out = rig.Run(n, {pm}, {64, 37})[0];
    auto offset = [&](int i) {
        return static_cast<uint32_t>(static_cast<int64_t>(pm[static_cast<size_t>(i)] * 1.0f * 4294967296.0f));
    };
    for (int i = kSettle; i < n; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], Sine(static_cast<uint32_t>(i) * inc - offset(i - 1)), 2e-6) << i;
}

TEST(Oscillator, AStaticPhaseModShiftsTheStartingPhase)
{
    const uint32_t inc = IncrementOf(4.0, 44100.0f);
    StaticOsc osc(Osc::kSine, 4.0);
    osc.rig.Set(Osc::PN_PHASE_MOD, u"2.5");  // a quarter cycle at full depth
    osc.rig.Set(Osc::PN_PM_DEPTH, u"10");
    const auto out = osc.Run(1000);
    for (int i = kSettle; i < 1000; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], Sine(static_cast<uint32_t>(i) * inc - 0x40000000u), 2e-6) << i;
}

// ---------------------------------------------------------------- noise

// The Part's pink-noise filter, one white sample at a time.
struct PinkFilter {
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
    float Step(float w)
    {
        b0 = 0.997f * b0 + 0.029591f * w;
        b1 = 0.985f * b1 + 0.032534f * w;
        b2 = 0.95f * b2 + 0.048056f * w;
        b3 = 0.85f * b3 + 0.090579f * w;
        b4 = 0.62f * b4 + 0.10899f * w;
        b5 = 0.25f * b5 + 0.255784f * w;
        return b5 + (b4 + (b1 + b0 + b2 + b3));
    }
};

// The noise an oscillator gives after the generator state `low` (its low 23
// bits: the samples show only those, and they step as an LCG of their own).
std::vector<float> ExpectedNoise(uint32_t low, int n, bool pink)
{
    std::vector<float> out;
    PinkFilter filter;
    for (int i = 0; i < n; ++i) {
        low = Osc::NextNoiseState(low) & kWaveFractionMask;
        const float w = Osc::NoiseSample(low);
        out.push_back(pink ? filter.Step(w) : w);
    }
    return out;
}

std::vector<float> RenderNoise(int waveform, int n)
{
    ChannelRig rig(new Osc(), 44100.0f);
    rig.Set(Osc::PN_WAVEFORM, WaveformText(waveform));
    rig.Stream(Osc::PN_PITCH, 0);  // noise ignores pitch and sync
    rig.Stream(Osc::PN_SYNC, 1);
    rig.Record(Osc::PN_AUDIO_OUT);
    rig.Start();
    return rig.Run(n, {dsp_measure::Sine(n, 3.0, 44100.0), SyncSignal(n)}, {64, 5, 300})[0];
}

TEST(Oscillator, WhiteAndPinkNoiseAreThePartsGeneratorSampleForSample)
{
    const int n = 5000;
    // The generator is shared by the process, so its state is whatever
    // earlier noise left: found from the first sample.
    const auto white = RenderNoise(Osc::kWhiteNoise, n);
    const uint32_t first = std::bit_cast<uint32_t>(white[0] + 1.5f) & kWaveFractionMask;
    uint32_t before = 0;
    while ((Osc::NextNoiseState(before) & kWaveFractionMask) != first) ++before;
    EXPECT_EQ(white, ExpectedNoise(before, n, false));
    EXPECT_NEAR(dsp_measure::Rms(white), 0.5 / std::sqrt(3.0), 0.01);

    // The next oscillator carries on where the first left the state.
    const auto pink = RenderNoise(Osc::kPinkNoise, n);
    const uint32_t last = std::bit_cast<uint32_t>(white.back() + 1.5f) & kWaveFractionMask;
    EXPECT_EQ(pink, ExpectedNoise(last, n, true));
}

// ---------------------------------------------------------------- host blocks

TEST(Oscillator, OutputDoesNotDependOnTheHostsBlockSizes)
{
    const int n = 6000;
    std::vector<float> sweep(n), sync = SyncSignal(n), pm(n), width(n);
    for (int i = 0; i < n; ++i) {
        sweep[static_cast<size_t>(i)] = 0.2f + 0.7f * static_cast<float>(i) / n;
        pm[static_cast<size_t>(i)] = 0.1f * static_cast<float>(std::sin(i * 0.003));
        width[static_cast<size_t>(i)] = 0.8f * static_cast<float>(std::sin(i * 0.001));
    }
    for (int waveform : {Osc::kSaw, Osc::kPulse, Osc::kTriangle}) {
        auto render = [&](const std::vector<int>& blocks) {
            ChannelRig rig(new Osc(), 44100.0f);
            rig.Set(Osc::PN_WAVEFORM, WaveformText(waveform));
            rig.Stream(Osc::PN_PITCH, 0);
            rig.Stream(Osc::PN_SYNC, 1);
            rig.Stream(Osc::PN_PHASE_MOD, 2);
            rig.Stream(Osc::PN_PULSE_WIDTH, 3);
            rig.Record(Osc::PN_AUDIO_OUT);
            rig.Start();
            return rig.Run(n, {sweep, sync, pm, width}, blocks)[0];
        };
        const auto reference = render({64});
        EXPECT_EQ(render({7, 100, 33, 1, 250}), reference) << waveform;
        EXPECT_EQ(render({4096}), reference) << waveform;
        EXPECT_TRUE(std::all_of(reference.begin(), reference.end(), [](float s) { return std::isfinite(s); }));
    }
}

}  // namespace
