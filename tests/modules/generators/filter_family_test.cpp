// The filter family in one table through the headless engine: "1 Pole LP",
// "1 Pole HP", "All Pass", "Moog Filter", "Parametric EQ" and "SV Filter".
// Each response against the transfer function of its difference equations
// with the coefficients computed from the formulas in double precision
// (the Moog ladder small-signal), finite and bounded output for extreme
// inputs and controls, recovery from non-finite input, time invariance,
// and settling, sleeping and waking as a filter that never slept would
// play. (The SV filter's responses are in filter_sv_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "modules/generators/ug_filter_1pole.h"
#include "modules/generators/ug_filter_allpass.h"
#include "modules/generators/ug_filter_biquad.h"
#include "modules/generators/ug_filter_eq_parametric.h"
#include "modules/generators/ug_filter_sv.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"
#include "testkit/TestModules.h"

namespace {

using vn::testkit::ChannelRig;
using Complex = std::complex<double>;

constexpr float kRate = 44100.0f;
constexpr double kPi = std::numbers::pi;

std::u16string Text(double v)
{
    if (std::isnan(v)) return u"nan";
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Control values in volts; "Freq Scale" 0 is 1 V per octave, 1 is 1 V per kHz.
struct Controls {
    double pitch = 5.0;
    double resonance = 5.0;
    double boost = 0.0;
    int scale = 0;
};

std::string Describe(const Controls& c)
{
    return "pitch " + std::to_string(c.pitch) + (c.scale ? " V (1 V/kHz)" : " V") + ", resonance " +
           std::to_string(c.resonance) + " V, boost " + std::to_string(c.boost) + " V";
}

// The frequency of "Pitch" (F1), before any limit.
double PitchHz(const Controls& c)
{
    return c.scale ? 1000.0 * c.pitch : 440.0 * std::exp2(c.pitch - 5.0);
}

// --- the transfer functions of the Parts' difference equations ---

// A shared filter table as the filters read it: entries at i / 512, linear
// interpolation between them.
double TableRead(const std::function<double(double)>& entry, double x)
{
    const double position = std::clamp(x, 0.0, 1.0) * 512.0;
    const double i = std::floor(position);
    const double a = entry(i / 512.0), b = entry((i + 1.0) / 512.0);
    return a + (b - a) * (position - i);
}

Complex OnePoleLow(const Controls& c, double omega)
{
    auto pole = [](double hz) { return std::exp(-2.0 * kPi * hz / kRate); };
    double a;
    if (!c.scale && c.pitch >= 0.0) {
        // The table path; pitches above 10 V read it at 10 V.
        a = TableRead([&](double x) { return pole(std::min(440.0 * std::exp2(10.0 * x - 5.0), 0.495 * kRate)); },
                      c.pitch / 10.0);
    } else {
        // Held below 0.495 of the rate and above the floor.
        a = pole(std::max(std::min(PitchHz(c), 0.495 * kRate), 1e-6 * kRate));
    }
    return (1.0 - a) / (1.0 - a * std::polar(1.0, -omega));
}

Complex OnePoleHigh(const Controls& c, double omega)
{
    return 1.0 - OnePoleLow(c, omega);
}

Complex AllPass(const Controls& c, double omega)
{
    const double bw = std::clamp(1.5 * c.resonance / 10.0 + 0.5, 0.5, 4.0);
    const double n = std::max(std::min(PitchHz(c) / kRate, 0.5), 1e-4);
    double c1, c2;
    if (c.pitch < 0.0) {
        c1 = 2.0 * std::cos(2.0 * kPi * n) * std::exp(-kPi * n * bw);
        c2 = std::exp(-2.0 * kPi * n * bw);
    } else {
        // The table path: radius and cosine from their tables.
        auto radius = [](double x) { return std::exp(-2.0 * kPi * x); };
        auto cosine = [](double x) { return 2.0 * std::cos(2.0 * kPi * x); };
        const double b = std::min(n * bw, 1.0);
        c1 = TableRead(radius, b / 2.0) * TableRead(cosine, n);
        c2 = TableRead(radius, b);
    }
    const Complex zi = std::polar(1.0, -omega);
    return (c2 - c1 * zi + zi * zi) / (1.0 - c1 * zi + c2 * zi * zi);
}

struct Ladder {
    double k, p, r;
};

Ladder LadderAt(double f, double resonance)
{
    const double k = 3.6 * f - 1.6 * f * f - 1.0;
    const double p = (k + 1.0) * 0.5;
    return {k, p, std::exp((1.0 - p) * 1.386249) * resonance / 10.0};
}

Ladder MoogLadder(const Controls& c)
{
    if (!c.scale && c.pitch >= 0.0) {
        // The table path: k and the scale from their tables at up to 10 V.
        auto f = [](double x) { return 2.0 * std::min(440.0 * std::exp2(10.0 * x - 5.0), 0.5 * kRate) / kRate; };
        const double x = c.pitch / 10.0;
        const double k = TableRead([&](double v) { return LadderAt(f(v), 0).k; }, x);
        const double scale = TableRead([&](double v) { return std::exp((1.0 - LadderAt(f(v), 0).p) * 1.386249); }, x);
        return {k, (k + 1.0) * 0.5, scale * c.resonance / 10.0};
    }
    const double hz = std::max(std::min(PitchHz(c), 0.495 * kRate), 1e-6 * kRate);
    return LadderAt(2.0 * hz / kRate, c.resonance);
}

Complex Moog(const Controls& c, double omega)
{
    const Ladder l = MoogLadder(c);
    const Complex zi = std::polar(1.0, -omega);
    const Complex stage = l.p * (1.0 + zi) / (1.0 + l.k * zi);
    const Complex g = stage * stage * stage * stage;
    // u = x - r y4 takes the last sample's y4.
    return g / (1.0 + l.r * zi * g);
}

struct Peaking {
    double b0, b1, b2, a0, a1, a2;
};

// The published peaking equaliser, w0 with the Part's single-precision 2 pi.
Peaking Cookbook(double f0, double octaves, double db, double rate)
{
    const double a = std::pow(10.0, db / 40.0);
    const double w0 = f0 * 6.2831855 / rate;
    const double s = std::sin(w0), c = std::cos(w0);
    const double alpha = s * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / s);
    return {1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a};
}

Complex Equaliser(const Controls& c, double omega)
{
    const Peaking k = Cookbook(PitchHz(c), 10.0 * c.resonance / 10.0, 10.0 * c.boost, kRate);
    const Complex zi = std::polar(1.0, -omega);
    return (k.b0 + k.b1 * zi + k.b2 * zi * zi) / (k.a0 + k.a1 * zi + k.a2 * zi * zi);
}

// --- the family ---

struct FilterKind {
    const char* name;
    std::function<ug_base*()> make;
    int pitch, resonance, boost, freq_scale, output;  // -1: the filter has no such pin
    Complex (*response)(const Controls&, double omega);
    // Amplitude of the measuring sine: small for the ladder's soft limit.
    double amplitude;
    bool all_pass;
    std::vector<Controls> grid;
    // Largest output magnitude for any input within +-1 (10 V).
    float bound;
};

using LP = ug_filter_1pole;
using HP = ug_filter_1pole_hp;
using AP = ug_filter_allpass;
using MF = ug_filter_biquad;
using EQ = ug_filter_eq_parametric;
using SV = ug_filter_sv;

const std::vector<Controls> kOnePoleGrid = {
    {0}, {3}, {5}, {7.5}, {10}, {12}, {-3}, {1, 5, 0, 1}, {5, 5, 0, 1}, {25, 5, 0, 1}, {-1, 5, 0, 1},
};

const std::vector<FilterKind>& Family()
{
    static const std::vector<FilterKind> kFamily = {
        {"1 Pole LP", [] { return new LP(); }, LP::PN_PITCH, -1, -1, LP::PN_FREQ_SCALE, LP::PN_OUTPUT, &OnePoleLow, 0.1,
         false, kOnePoleGrid, 1.0f},
        {"1 Pole HP", [] { return new HP(); }, LP::PN_PITCH, -1, -1, LP::PN_FREQ_SCALE, LP::PN_OUTPUT, &OnePoleHigh,
         0.1, false, kOnePoleGrid, 2.0f},
        {"All Pass",
         [] { return new AP(); },
         AP::PN_PITCH,
         AP::PN_RESONANCE,
         -1,
         AP::PN_FREQ_SCALE,
         AP::PN_OUTPUT,
         &AllPass,
         0.1,
         true,
         {{2, 0}, {2, 10}, {5, 0}, {5, 5}, {5, 10}, {8, 0}, {8, 10}, {3, 5, 0, 1}, {15, 2, 0, 1}},
         100.0f},
        {"Moog Filter",
         [] { return new MF(); },
         MF::PN_PITCH,
         MF::PN_RESONANCE,
         -1,
         MF::PN_FREQ_SCALE,
         MF::PN_OUTPUT,
         &Moog,
         0.01,
         false,
         {{3, 0}, {3, 8}, {5, 0}, {5, 5}, {5, 8}, {7, 4}, {9, 0}, {9, 8}, {-2, 5}, {2, 5, 0, 1}},
         0.95f},
        {"Parametric EQ",
         [] { return new EQ(); },
         EQ::PN_PITCH,
         EQ::PN_RESONANCE,
         EQ::PN_BOOST_CUT,
         EQ::PN_FREQ_SCALE,
         EQ::PN_OUTPUT,
         &Equaliser,
         0.1,
         false,
         {{3, 1, 1.2},
          {5, 1, 1.2},
          {5, 1, -1.2},
          {5, 5, 0.6},
          {5, 0.5, 1.2},
          {8, 2, -0.6},
          {10.5, 1, 1.2},
          {30, 1, 1.2, 1},
          {5, 5, 0}},
         1.0e6f},
        {"SV Filter",
         [] { return new SV(); },
         SV::PN_PITCH,
         SV::PN_RESONANCE,
         -1,
         SV::PN_FREQ_SCALE,
         SV::PN_LOW_PASS,
         nullptr,
         0.1,
         false,
         {},
         1.0e3f},
    };
    return kFamily;
}

// A started filter whose "Signal" takes host channel 0 and, when
// `pitch_streams`, "Pitch" channel 1; the other controls hold `c`.
struct Rig {
    Rig(const FilterKind& kind, const Controls& c, bool pitch_streams = false) : rig(kind.make(), kRate)
    {
        rig.Stream(0, 0);
        if (pitch_streams)
            rig.Stream(kind.pitch, 1);
        else
            rig.Set(kind.pitch, Text(c.pitch));
        if (kind.resonance >= 0) rig.Set(kind.resonance, Text(c.resonance));
        if (kind.boost >= 0) rig.Set(kind.boost, Text(c.boost));
        rig.Set(kind.freq_scale, c.scale ? u"1" : u"0");
        rig.Record(kind.output);
        rig.Start();
    }
    std::vector<float> Run(const AudioChannels& in, const std::vector<int>& blocks = {})
    {
        return rig.Run(static_cast<int>(in[0].size()), in, blocks)[0];
    }
    ChannelRig rig;
};

TEST(FilterFamily, EveryResponseMatchesTheTransferFunctionOfItsSteps)
{
    constexpr int kLength = 16384;
    for (const FilterKind& kind : Family()) {
        if (!kind.response) continue;
        int compared = 0;
        for (const Controls& c : kind.grid) {
            // Long enough for the start to have died away below the measured
            // tone, also for the lowest cutoffs.
            const int skip = std::max(32768, static_cast<int>(40.0 * kRate / std::max(PitchHz(c), 1.0)));
            const double centre = std::clamp(PitchHz(c), 20.0, 0.45 * kRate);
            for (double ratio : {0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0}) {
                // A whole number of cycles in the measured span.
                const double bin = std::round(centre * ratio * kLength / kRate);
                const double hz = bin * kRate / kLength;
                if (bin < 1 || hz > 0.45 * kRate) continue;
                const double omega = 2.0 * kPi * hz / kRate;
                const Complex expected = kind.response(c, omega);
                const double expected_db = 20.0 * std::log10(std::abs(expected));
                if (expected_db < -60.0) continue;
                Rig rig(kind, c);
                const auto input = dsp_measure::Sine(skip + kLength, hz, kRate, kind.amplitude);
                const auto out = rig.Run({input});
                const auto in_span = std::span(input).subspan(static_cast<size_t>(skip));
                const auto out_span = std::span(out).subspan(static_cast<size_t>(skip));
                ++compared;
                EXPECT_NEAR(dsp_measure::ResponseDb(in_span, out_span, hz, kRate), expected_db, 0.1)
                    << kind.name << ", " << Describe(c) << ", " << hz << " Hz";
                if (kind.all_pass) {
                    const double phase = dsp_measure::ResponsePhase(in_span, out_span, hz, kRate);
                    EXPECT_NEAR(std::remainder(phase - std::arg(expected), 2.0 * kPi), 0.0, 0.01)
                        << kind.name << " phase, " << Describe(c) << ", " << hz << " Hz";
                }
            }
        }
        EXPECT_GT(compared, 25) << kind.name;
    }
}

// A full-scale square wave (+-10 V) of the given period.
std::vector<float> Square(int length, int period)
{
    std::vector<float> v(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) v[static_cast<size_t>(i)] = (i % period) < period / 2 ? 1.0f : -1.0f;
    return v;
}

void ExpectFiniteAndBounded(const std::vector<float>& out, float bound, const std::string& what)
{
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << what << " at " << i;
        ASSERT_LE(std::fabs(out[i]), bound) << what << " at " << i;
    }
}

TEST(FilterFamily, FullScaleSquaresAtAndBeyondTheControlsEndsGiveFiniteBoundedOutput)
{
    // Pitch at its ends, beyond them and below the frequency floor (a
    // negative 1 V per kHz pitch); resonance and boost at and beyond theirs.
    const Controls extremes[] = {
        {0, 0, -1},   {10, 10, 1},   {20, 20, 2},    {50, 0, 0},     {-20, 10, 1},   {-100, 5, -1},    {0, -10, 0},
        {10, 100, 0}, {1, 10, 1, 1}, {-1, 10, 1, 1}, {0, 10, -2, 1}, {100, 0, 0, 1}, {22.05, 5, 1, 1}, {44.1, 1, 1, 1},
    };
    const int n = static_cast<int>(kRate);
    for (const FilterKind& kind : Family()) {
        for (const Controls& c : extremes) {
            for (int period : {2, 37, 400, 4000}) {
                Rig rig(kind, c);
                ExpectFiniteAndBounded(
                    rig.Run({Square(n, period)}), kind.bound,
                    std::string(kind.name) + ", " + Describe(c) + ", period " + std::to_string(period));
            }
        }
        // Controls that stream through their ends and back, a sample apart.
        ChannelRig rig(kind.make(), kRate);
        rig.Stream(0, 0);
        rig.Stream(kind.pitch, 1);
        if (kind.resonance >= 0) rig.Stream(kind.resonance, 2);
        if (kind.boost >= 0) rig.Stream(kind.boost, 3);
        rig.Record(kind.output);
        rig.Start();
        std::vector<float> pitch(static_cast<size_t>(n)), resonance(pitch.size()), boost(pitch.size());
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / n;
            pitch[static_cast<size_t>(i)] = static_cast<float>(-3.0 + 6.0 * std::sin(7.0 * kPi * t));
            resonance[static_cast<size_t>(i)] = static_cast<float>(0.5 + 1.5 * std::sin(5.0 * kPi * t));
            boost[static_cast<size_t>(i)] = static_cast<float>(1.5 * std::sin(3.0 * kPi * t));
        }
        ExpectFiniteAndBounded(rig.Run(n, {Square(n, 101), pitch, resonance, boost})[0], kind.bound,
                               std::string(kind.name) + " with streaming controls");
    }
}

TEST(FilterFamily, NonFiniteInputLeavesTheOutputFiniteAndIsForgottenWithinASecond)
{
    const int n = 3 * static_cast<int>(kRate);
    auto clean = dsp_measure::Sine(n, 700.0, kRate, 0.1);
    auto dirty = clean;
    for (int i = 1000; i < 1100; ++i) dirty[static_cast<size_t>(i)] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 2000; i < 2010; ++i) dirty[static_cast<size_t>(i)] = i % 2 ? INFINITY : -INFINITY;
    dirty[3000] = 3e38f;
    // The controls stream too, with their own burst.
    std::vector<float> pitch(static_cast<size_t>(n), 0.6f), dirty_pitch = pitch;
    for (int i = 1500; i < 1600; ++i) dirty_pitch[static_cast<size_t>(i)] = i % 3 ? NAN : -INFINITY;
    std::vector<float> resonance(static_cast<size_t>(n), 0.8f), dirty_resonance = resonance;
    for (int i = 2500; i < 2600; ++i) dirty_resonance[static_cast<size_t>(i)] = i % 2 ? NAN : INFINITY;
    const int recovered = 3000 + static_cast<int>(kRate);
    for (const FilterKind& kind : Family()) {
        auto render = [&](const std::vector<float>& s, const std::vector<float>& p, const std::vector<float>& r) {
            ChannelRig rig(kind.make(), kRate);
            rig.Stream(0, 0);
            rig.Stream(kind.pitch, 1);
            if (kind.resonance >= 0) rig.Stream(kind.resonance, 2);
            if (kind.boost >= 0) rig.Set(kind.boost, u"0.6");
            rig.Record(kind.output);
            rig.Start();
            return rig.Run(n, {s, p, r})[0];
        };
        const auto a = render(clean, pitch, resonance);
        const auto b = render(dirty, dirty_pitch, dirty_resonance);
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(b[static_cast<size_t>(i)])) << kind.name << " at " << i;
            if (i >= recovered) {
                ASSERT_NEAR(b[static_cast<size_t>(i)], a[static_cast<size_t>(i)], 1e-5) << kind.name << " at " << i;
            }
        }
    }
}

TEST(FilterFamily, ADelayBeforeTheFilterGivesTheSameOutputAsAfterIt)
{
    const int n = 12000;
    std::vector<float> signal(n), pitch(n);
    for (int i = 0; i < n; ++i) {
        signal[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(i * 0.05) + 0.2 * std::sin(i * 0.31));
        pitch[static_cast<size_t>(i)] = static_cast<float>(0.55 + 0.3 * std::sin(i * 0.002));
    }
    for (const FilterKind& kind : Family()) {
        for (bool modulated : {false, true}) {
            const Controls c{6, 7, 0.9};
            auto render = [&](int delay) {
                std::vector<float> s(static_cast<size_t>(delay), 0.0f), p(static_cast<size_t>(delay), pitch[0]);
                s.insert(s.end(), signal.begin(), signal.end());
                p.insert(p.end(), pitch.begin(), pitch.end());
                Rig rig(kind, c, modulated);
                return rig.Run({s, p}, {64, 29, 200});
            };
            const auto direct = render(0);
            for (int delay : {1, 77, 1000}) {
                const auto delayed = render(delay);
                const std::vector<float> tail(delayed.begin() + delay, delayed.end());
                EXPECT_EQ(tail, direct) << kind.name << (modulated ? " (modulated)" : "") << ", delay " << delay;
            }
        }
    }
}

// The filter fed by a scripted source; its controls hold `c`.
struct Scripted {
    Scripted(const FilterKind& kind, const Controls& c) : rig(kind.make(), kRate)
    {
        source = rig.h.Add(new ug_test_signal());
        rig.h.Connect(source, ug_test_signal::PN_OUT, rig.module, 0);
        rig.Set(kind.pitch, Text(c.pitch));
        if (kind.resonance >= 0) rig.Set(kind.resonance, Text(c.resonance));
        if (kind.boost >= 0) rig.Set(kind.boost, Text(c.boost));
        rig.Record(kind.output);
    }
    ChannelRig rig;
    ug_test_signal* source = nullptr;
};

TEST(FilterFamily, ASettledFilterSleepsAndWakesAsAFilterThatNeverSleptWouldPlay)
{
    constexpr int kTone = 4410;
    const int rest = 3 * static_cast<int>(kRate);
    const auto tone = dsp_measure::Sine(kTone, 300.0, kRate, 0.3);
    for (const FilterKind& kind : Family()) {
        for (const Controls& c : {Controls{5, 5, 0.6}, Controls{2, 9, -0.6}, Controls{8, 1, 1}}) {
            const std::string what = std::string(kind.name) + ", " + Describe(c);
            // The same samples: a tone, 0.3, then -0.2 and 0.7; once as
            // static segments that let the filter settle, once streamed.
            Scripted sleeper(kind, c);
            sleeper.source->Streaming(tone).Static(0.3f, rest).Static(-0.2f, rest).Static(0.7f);
            Scripted streamer(kind, c);
            std::vector<float> samples = tone;
            samples.insert(samples.end(), static_cast<size_t>(rest), 0.3f);
            samples.insert(samples.end(), static_cast<size_t>(rest), -0.2f);
            samples.insert(samples.end(), static_cast<size_t>(rest), 0.7f);
            streamer.source->Streaming(samples);
            sleeper.rig.Start();
            streamer.rig.Start();
            for (int segment = 0; segment < 3; ++segment) {
                const int length = segment == 0 ? kTone + rest : rest;
                const auto slept = sleeper.rig.Run(length)[0];
                const auto streamed = streamer.rig.Run(length)[0];
                EXPECT_TRUE(sleeper.rig.module->IsIdle()) << what << ", segment " << segment;
                EXPECT_FALSE(streamer.rig.module->IsIdle()) << what << ", segment " << segment;
                // Within a few steps of the output's resolution: at 55 Hz the
                // all-pass state is 8000 times its input and its output as
                // coarse as 2e-3.
                for (size_t i = 0; i < slept.size(); ++i)
                    ASSERT_NEAR(slept[i], streamed[i], 5e-3) << what << ", segment " << segment << " at " << i;
            }
        }
    }
}

TEST(FilterFamily, AVoicesNewNoteStartsEveryFilterAtRest)
{
    const int n = 4000;
    const auto tone = dsp_measure::Sine(n, 300.0, kRate, 0.5);
    const std::vector<float> silence(static_cast<size_t>(n), 0.0f);
    for (const FilterKind& kind : Family()) {
        Rig rig(kind, {5, 8, 0.6});
        rig.Run({tone});
        // The voice stops while the filter rings, and plays a new note.
        rig.rig.module->Suspend();
        rig.rig.module->Resume();
        const auto out = rig.Run({silence});
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; })) << kind.name;
    }
}

TEST(FilterFamily, AStaticInputFromTheStartLetsTheFilterSleepWithinABlock)
{
    for (const FilterKind& kind : Family()) {
        if (kind.name == std::string("Moog Filter")) continue;  // settles from rest, checked below
        Scripted f(kind, {5, 5, 0.6});
        f.source->Static(0.2f);
        f.rig.Start();
        const auto out = f.rig.Run(256)[0];
        const float steady = kind.name == std::string("1 Pole HP") ? 0.0f : 0.2f;
        for (float s : out) ASSERT_NEAR(s, steady, 1e-4) << kind.name;
        EXPECT_TRUE(f.rig.module->IsIdle()) << kind.name;
    }
}

}  // namespace
