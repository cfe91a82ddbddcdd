// qj_2v_chorus in the headless engine: its line length at each rate, its
// pre-delays, and both voices with interpolated reads, depth and either
// feedback target against a double-precision model of its formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

// Plays audio through the chorus module in a test engine and checks its two voices against known
// delays, against a double-precision delay line, and for silence after a switch-off. The delay
// tests send one impulse and look for its peak in the output. The variant test gives module and
// Model the same values and compares them sample by sample. Pins set as text take volts, while
// sample arrays hold a tenth of that, so "-5" and -0.5f mean the same. Pins are wired and outputs
// chosen before Start; audio then flows only in Run.
enum Pin {
    PN_AUDIO_IN,
    PN_PRE_DELAY1,
    PN_PRE_DELAY2,
    PN_MOD1,
    PN_MOD2,
    PN_DEPTH,
    PN_FEEDBACK,
    PN_OUT1,
    PN_OUT2,
    PN_MAX_PRE_DELAY,
    PN_FEEDBACK_MODE,
    PN_ACTIVE,
    PN_PRE_DELAY_MODE
};
constexpr int kBlock = 64;
const char16_t* const kId = u"2V_Chorus_QJ2003_Pro";

// std::to_string keeps six decimals, so a value is off by at most 0.0000005. For a pre-delay in
// seconds that is about 0.1 sample at 192 kHz, well inside the half sample the first test adds.
std::u16string Text(double v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::vector<float> Impulse(int n, int at)
{
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    x[static_cast<size_t>(at)] = 0.8f;
    return x;
}

// Compares magnitudes, so a negative peak counts too; of equal peaks the first wins. A silent
// signal gives 0, so the callers also check the value at the peak.
int PositionOfPeak(const std::vector<float>& x)
{
    return static_cast<int>(
        std::max_element(x.begin(), x.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) - x.begin());
}

TEST(TwoVoiceChorus, TheDefaultLineDoublesWithTheRateAndLongerDelaysWrap)
{
    struct Case {
        float rate;
        int line;
    };
    // "Max Pre Delay(s)" at its default; 192 kHz is not above 192 kHz.
    for (const Case& c : {Case{44100.0f, 32768}, Case{96000.0f, 65536}, Case{192000.0f, 131072}}) {
        for (const int delay : {c.line - 100, c.line + 5}) {
            ChannelRig rig(MakeModule(kId), c.rate, kBlock);
            rig.Stream(PN_AUDIO_IN, 0);
            // Seconds per volt; half a sample more, so that truncation gives the delay.
            rig.Set(PN_PRE_DELAY1, Text((delay + 0.5) / c.rate));
            rig.Record(PN_OUT1);
            rig.Start();
            // One turn of the line plus a block holds both peaks: at 44.1 kHz the later one is at
            // 10 + 32668 = 32678, below 32832.
            const int n = c.line + kBlock;
            const auto out = rig.Run(n, {Impulse(n, 10)})[0];
            // A delay longer than the line wraps: 32773 % 32768 = 5, so the impulse sent at sample
            // 10 comes out at 15.
            EXPECT_EQ(PositionOfPeak(out), 10 + delay % c.line) << c.rate << " delay " << delay;
            EXPECT_EQ(out[static_cast<size_t>(10 + delay % c.line)], 0.8f);
        }
    }
}

TEST(TwoVoiceChorus, AtTheirDefaultsTheVoicesArePlainDelaysOfTenAndTwentyMilliseconds)
{
    ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
    rig.Stream(PN_AUDIO_IN, 0);
    rig.Record(PN_OUT1);
    rig.Record(PN_OUT2);
    rig.Start();
    const auto out = rig.Run(2000, {Impulse(2000, 3)});
    EXPECT_EQ(PositionOfPeak(out[0]), 3 + 441);
    EXPECT_EQ(PositionOfPeak(out[1]), 3 + 882);
    // Exact equality needs whole-sample delays, as 0.010 x 44100 = 441 and 0.020 x 44100 = 882
    // are. A fraction would mix in the neighbouring zeros and lower the peak.
    EXPECT_EQ(out[0][3 + 441], 0.8f);
    EXPECT_EQ(out[1][3 + 882], 0.8f);
}

// The published processing in double precision: one line written with the
// input, two voices read at pre-delay plus modulated delay with linear
// interpolation, voice 1 fed back; values "at the start" are taken from the
// first sample of each engine block.
struct Model {
    // Must be a power of two, because Run wraps its indices by masking with size - 1.
    int size;
    double pre_delay_scale, depth_scale;
    bool into_chorus;
    bool feedback_on;  // the variant adds feedback
    bool depth_streams;

    std::vector<std::vector<double>> Run(const std::vector<std::vector<float>>& in) const
    {
        const size_t n = in[0].size();
        std::vector<double> line(static_cast<size_t>(size), 0.0);
        const uint32_t mask = static_cast<uint32_t>(size - 1);
        std::vector<std::vector<double>> out(2, std::vector<double>(n));
        uint32_t w = 0;
        uint32_t m1 = 0, m2 = 0;
        double depth = 0.0;
        // Captures depth by reference, so it uses the current sample's value. With depth 132.3 and
        // modulation 0, u is 66.15: the result is 0.85 of the sample 66 places beyond the
        // pre-delay plus 0.15 of the next older one. A modulation of -0.5 gives u = 0, the bare
        // pre-delay. The cast truncates toward zero, so the split relies on u not being negative.
        auto voice = [&](uint32_t p, uint32_t m, double modulation) {
            const double u = (modulation + 0.5) * depth;
            const int32_t whole = static_cast<int32_t>(u);
            const double f = u - whole;
            const uint32_t a = (p + m + static_cast<uint32_t>(whole)) & mask;
            return line[a] + f * (line[(a + 1) & mask] - line[a]);
        };
        for (size_t i = 0; i < n; ++i) {
            if (i % kBlock == 0) {
                // The module computes these in single precision.
                m1 = static_cast<uint32_t>(
                    static_cast<int32_t>(in[PN_PRE_DELAY1][i] * static_cast<float>(pre_delay_scale)));
                m2 = static_cast<uint32_t>(
                    static_cast<int32_t>(in[PN_PRE_DELAY2][i] * static_cast<float>(pre_delay_scale)));
                depth = static_cast<float>(depth_scale) * in[PN_DEPTH][i];
            }
            if (depth_streams) depth = static_cast<float>(depth_scale) * in[PN_DEPTH][i];
            // w counts down, so the sample written m steps ago lies at p + m. Passing below 0 fits
            // the mask: 0xFFFFFFFF & 32767 is 32767, the neighbour of 0.
            const uint32_t p = w & mask;
            line[p] = in[PN_AUDIO_IN][i];
            const double y = voice(p, m1, in[PN_MOD1][i]);
            out[0][i] = y;
            // Added after voice 1 is read, so y does not contain its own echo, and before voice 2
            // is read. Feedback written at p passes the pre-delay again; at p + m1 it passes only
            // the modulated part. With m1 = 220 and u = 66.15 it returns after about 286 or 66
            // samples.
            if (feedback_on) line[into_chorus ? (p + m1) & mask : p] += y * in[PN_FEEDBACK][i];
            out[1][i] = voice(p, m2, in[PN_MOD2][i]);
            --w;
        }
        return out;
    }
};

std::vector<float> Lfo(size_t n, double hz, double amplitude, double offset)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(offset + amplitude * std::sin(2.0 * M_PI * hz * i / 44100.0));
    return x;
}

TEST(TwoVoiceChorus, BothVoicesFollowTheModelOfItsFormulasInEveryVariant)
{
    struct Case {
        const char* what;
        bool mods_stream, depth_streams, feedback_streams, pre_delays_stream;
        float feedback;  // static feedback value
        int feedback_mode;
        int pre_delay_mode;
    };
    const Case kCases[] = {
        {"static modulation, no feedback", false, false, false, false, 0.0f, 1, 0},
        {"modulated voices", true, false, false, false, 0.0f, 1, 0},
        {"feedback into the chorus section", true, false, false, false, 0.6f, 1, 0},
        {"feedback into the start of the line", true, false, false, false, -0.5f, 0, 0},
        {"streaming depth and feedback", true, true, true, false, 0.0f, 1, 0},
        {"streaming depth, feedback 0", true, true, false, false, 0.0f, 0, 0},
        {"pre-delays in milliseconds, streaming", true, false, true, true, 0.0f, 0, 1},
    };
    constexpr float kRate = 44100.0f;
    const size_t n = 40 * kBlock;
    // One generator runs through the cases, so adding or moving a case changes the noise of those
    // after it. Module and model still receive the same samples.
    std::mt19937 random(33);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> in(7);
        in[PN_AUDIO_IN].resize(n);
        for (float& x : in[PN_AUDIO_IN]) x = noise(random);
        // Pre-delays of about 5 and 9 ms (0.05 V and 0.09 V as seconds
        // per volt; 0.5 V and 0.9 V as milliseconds per volt).
        const double pre_scale = c.pre_delay_mode == 1 ? 0.1 : 0.001;
        in[PN_PRE_DELAY1] = c.pre_delays_stream ? Lfo(n, 3.0, 0.2 * pre_scale, 0.5 * pre_scale)
                                                : std::vector<float>(n, static_cast<float>(0.5 * pre_scale));
        in[PN_PRE_DELAY2] = std::vector<float>(n, static_cast<float>(0.9 * pre_scale));
        // Amplitudes of at most 0.5 keep modulation + 0.5 from going negative; the static -0.5
        // makes the modulated part of the delay 0.
        in[PN_MOD1] = c.mods_stream ? Lfo(n, 7.0, 0.5, 0.0) : std::vector<float>(n, -0.5f);
        in[PN_MOD2] = c.mods_stream ? Lfo(n, 5.0, 0.45, 0.0) : std::vector<float>(n, -0.5f);
        in[PN_DEPTH] = c.depth_streams ? Lfo(n, 2.0, 0.2, 0.4) : std::vector<float>(n, 0.3f);  // ms per volt
        in[PN_FEEDBACK] = c.feedback_streams ? Lfo(n, 4.0, 0.6, 0.0) : std::vector<float>(n, c.feedback);

        // The seven channels match the pins PN_AUDIO_IN to PN_FEEDBACK, so a pin's number is also
        // its host channel.
        ChannelRig rig(MakeModule(kId), kRate, kBlock, 7, 2);
        rig.Stream(PN_AUDIO_IN, PN_AUDIO_IN);
        for (int pin : {PN_MOD1, PN_MOD2}) {
            if (c.mods_stream)
                rig.Stream(pin, pin);
            else
                rig.Set(pin, u"-5");
        }
        if (c.pre_delays_stream)
            rig.Stream(PN_PRE_DELAY1, PN_PRE_DELAY1);
        else
            rig.Set(PN_PRE_DELAY1, Text(10.0 * in[PN_PRE_DELAY1][0]));
        rig.Set(PN_PRE_DELAY2, Text(10.0 * in[PN_PRE_DELAY2][0]));
        if (c.depth_streams)
            rig.Stream(PN_DEPTH, PN_DEPTH);
        else
            rig.Set(PN_DEPTH, u"3");
        if (c.feedback_streams)
            rig.Stream(PN_FEEDBACK, PN_FEEDBACK);
        else
            rig.Set(PN_FEEDBACK, Text(10.0 * c.feedback));
        rig.Set(PN_FEEDBACK_MODE, c.feedback_mode == 1 ? u"1" : u"0");
        rig.Set(PN_PRE_DELAY_MODE, c.pre_delay_mode == 1 ? u"1" : u"0");
        rig.Record(PN_OUT1);
        rig.Record(PN_OUT2);
        rig.Start();
        AudioChannels host(7, std::vector<float>(n, 0.0f));
        for (int pin : {PN_AUDIO_IN, PN_PRE_DELAY1, PN_MOD1, PN_MOD2, PN_DEPTH, PN_FEEDBACK}) host[pin] = in[pin];
        const auto out = rig.Run(static_cast<int>(n), host);

        // Seconds mode: 0.0005 x 441000 = 220.5, truncated to 220 samples. Milliseconds mode: 0.05
        // x 441 = 22.05, truncated to 22. A depth of 0.3 gives 0.3 x 441 = 132.3 samples, or 3 ms.
        const Model model{32768,
                          c.pre_delay_mode == 1 ? kRate * 0.01 : kRate * 10.0,
                          kRate * 0.01,
                          c.feedback_mode == 1,
                          c.depth_streams || c.feedback_streams || c.feedback != 0.0f,
                          c.depth_streams};
        const auto expected = model.Run(in);
        for (size_t v = 0; v < 2; ++v)
            for (size_t i = 0; i < n; ++i)
                ASSERT_NEAR(out[v][i], expected[v][i], 2e-5) << "voice " << v + 1 << " at " << i;
    }
}

TEST(TwoVoiceChorus, SwitchedOffItIsSilentAndSleepsAndSwitchedOnItStartsFromASilentLine)
{
    ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
    rig.Stream(PN_AUDIO_IN, 0);
    rig.Record(PN_OUT1);
    ug_test_probe* probe = WatchStates(rig, PN_OUT1);
    rig.Start();
    const std::vector<float> loud(8 * kBlock, 0.5f);
    rig.Run(8 * kBlock, {loud});
    EXPECT_EQ(TakeStates(*probe).back().state, ST_RUN);

    QueueEnum(rig, PN_ACTIVE, 0);
    // The input stays loud while the module is off, so the zeros must come from the switch.
    auto out = rig.Run(2 * kBlock, {loud})[0];
    for (float y : out) ASSERT_EQ(y, 0.0f);
    EXPECT_TRUE(rig.module->IsIdle());
    EXPECT_EQ(TakeStates(*probe).back().state, ST_STATIC);

    // On again, with silence coming in: nothing of the old signal is left.
    QueueEnum(rig, PN_ACTIVE, 1);
    const std::vector<float> silence(20 * kBlock, 0.0f);
    // 1280 samples exceed voice 1's default delay of 441, so any loud samples left in the line
    // would be heard within this run.
    out = rig.Run(20 * kBlock, {silence})[0];
    EXPECT_EQ(TakeStates(*probe).back().state, ST_RUN);
    for (float y : out) ASSERT_EQ(y, 0.0f);
}

}  // namespace
