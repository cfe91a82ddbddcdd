// qj_delay_damp in the headless engine: its time units and line lengths,
// its damped repetitions, and every variant against a double-precision
// model of its formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/ug_vst_in.h"
#include "testkit/AllocationCounter.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

// The order has to match the module's own pin numbers. The first four values also serve the model
// test as stream numbers and as indexes into its input vectors.
enum Pin {
    PN_AUDIO_IN,
    PN_DELAY_TIME,
    PN_FEEDBACK,
    PN_DAMPING,
    PN_MODE,
    PN_ACTIVE,
    PN_OUT,
    PN_MAX_DELAY,
    PN_TIME_MODE
};
enum Mode { kStaticTime, kModulatedTime };
// The order matters twice: Choice() turns the value into the text for the pin, and Model indexes
// its scales with it.
enum TimeMode { kSeconds, kMilliseconds, kSamples };
constexpr int kBlock = 64;
const char16_t* const kId = u"FAST_Delay_Lpf_Lne_QJ2003";

std::u16string Text(double v)
{
    // std::to_string writes six decimals, so 0.01 becomes "0.010000" and a value below half a
    // millionth becomes zero. The text is plain ASCII, so copying it character by character gives
    // valid UTF-16.
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}
std::u16string Choice(int v)
{
    // A list pin is set with a whole number, so the text is cut at the decimal point: 2 gives
    // "2.000000" and then "2".
    return Text(v).substr(0, Text(v).find(u'.'));
}

std::vector<float> Impulse(int n, int at)
{
    // at must lie in 0..n-1, as the index is not checked.
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    x[static_cast<size_t>(at)] = 0.8f;
    return x;
}

// An active delay of an impulse at sample 5 with the time and mode given;
// the first sample after 5 where the output is not 0, or -1.
struct Echo {
    // The constructor only sets pins and Run() starts the rig, so a test can still set further
    // pins through this member in between.
    ChannelRig rig;
    Echo(float rate, int time_mode, const std::u16string& time, int mode = kStaticTime)
        : rig(MakeModule(kId), rate, kBlock)
    {
        rig.Stream(PN_AUDIO_IN, 0);
        rig.Set(PN_ACTIVE, u"1");
        rig.Set(PN_MODE, Choice(mode));
        rig.Set(PN_TIME_MODE, Choice(time_mode));
        rig.Set(PN_DELAY_TIME, time);
        rig.Record(PN_OUT);
    }
    std::vector<float> Run(int n)
    {
        rig.Start();
        // PN_OUT is the one recorded pin, so its samples are element 0 of the result.
        return rig.Run(n, {Impulse(n, 5)})[0];
    }
};

int FirstSound(const std::vector<float>& x)
{
    // The comparison is exact, so the smallest non-zero sample counts as sound, while a negative
    // zero does not.
    const auto at = std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; });
    return at == x.end() ? -1 : static_cast<int>(at - x.begin());
}

TEST(DelayDamp, TheDelayTimeIsInSecondsMillisecondsOrSamplesPerVolt)
{
    struct Case {
        int time_mode;
        const char16_t* volts;
        int delay;  // samples at 44.1 kHz
    };
    // A volt is 0.1 as a sample value. In milliseconds 1 V is therefore 0.1 * 441 = 44.1 samples
    // at 44.1 kHz, in samples 10 V is 1.0 * 10 = 10, and in seconds 0.01 V is 0.001 * 441000 =
    // 441.
    const Case kCases[] = {
        {kMilliseconds, u"1", 44},                                                // 44.1 truncated
        {kMilliseconds, u"10", 441}, {kSamples, u"10", 10}, {kSamples, u"0", 0},  // the sample just written
        {kSeconds, u"0.01", 441},
    };
    for (const Case& c : kCases) {
        for (const int mode : {kStaticTime, kModulatedTime}) {
            Echo e(44100.0f, c.time_mode, c.volts, mode);
            const auto out = e.Run(1000);
            EXPECT_EQ(FirstSound(out), 5 + c.delay) << "time mode " << c.time_mode << " " << CString(c.volts).ToUtf8();
            // Modulated time interpolates the fraction (44.1 samples: 0.9 of the impulse at 44).
            if (mode == kStaticTime) EXPECT_EQ(out[5 + c.delay], 0.8f);
        }
    }
}

TEST(DelayDamp, TheLineLengthFollowsMaxDelayAndTheRateAndLongerDelaysWrap)
{
    // The lengths are powers of two. The rates 96000 and 96001 lie on either side of a step: one
    // more hertz doubles the line from 262144 to 524288 samples.
    struct Case {
        float rate;
        int line;
    };
    // "Max Delay(s)" at its default.
    for (const Case& c : {Case{44100.0f, 131072}, Case{96000.0f, 262144}, Case{96001.0f, 524288}}) {
        // One delay fits in the line and the other is longer than it. With a line of 131072, a
        // delay of 131022 is heard as it is, and 131079 wraps to 7.
        for (const int delay : {c.line - 50, c.line + 7}) {
            // The extra half sample is cut off by the truncation to whole samples. It keeps a
            // rounding error in the conversion from volts from giving one sample less.
            Echo e(c.rate, kSamples, Text(delay + 0.5));
            // The longest delay that does not wrap sounds at line - 45, so a run of line + 64
            // samples still contains it.
            const auto out = e.Run(c.line + kBlock);
            EXPECT_EQ(FirstSound(out), 5 + delay % c.line) << c.rate << " delay " << delay;
        }
    }
    // A shorter line: "Max Delay(s)" 11 holds 256 samples at 44.1 kHz.
    Echo e(44100.0f, kSamples, u"300.5");
    e.rig.Set(PN_MAX_DELAY, u"11");
    // 300.5 truncates to 300, and 300 - 256 leaves a delay of 44, so the impulse from sample 5
    // appears at 49.
    EXPECT_EQ(FirstSound(e.Run(1000)), 5 + 300 - 256);
}

TEST(DelayDamp, EachRepetitionIsHalfThePreviousAtHalfFeedbackAndFullDampingSilencesThem)
{
    // 5 V of feedback is a gain of 0.5 and 10 V of damping is a factor of 1.
    for (const bool damped : {false, true}) {
        Echo e(44100.0f, kSamples, u"100");  // 100 samples
        e.rig.Set(PN_FEEDBACK, u"5");
        e.rig.Set(PN_DAMPING, damped ? u"10" : u"0");
        const auto out = e.Run(1000);
        for (int k = 1; k <= 8; ++k) {
            // The first repetition is the input itself read from the line, so damping does not
            // touch it. Undamped, the series runs 0.8, 0.4, 0.2 and so on. At full damping the
            // filter state stays at its initial 0, so nothing is fed back and the repetitions from
            // the second on are silent.
            const float expected = damped && k > 1 ? 0.0f : 0.8f * std::ldexp(1.0f, -(k - 1));
            EXPECT_FLOAT_EQ(out[5 + 100 * k], expected) << "repetition " << k;
        }
    }
}

// The published processing in double precision (delays and scales as the
// module computes them, in single precision).
struct Model {
    // feedback_on switches the whole feedback path. pin_feedback selects whether gain and damping
    // come from the input vectors sample by sample or from the static fields below.
    int mode, time_mode;
    bool feedback_on, pin_feedback, time_streams;
    // These are sample values, a tenth of the volts set on the pins.
    float static_time, static_feedback, static_damping;

    // in is indexed by Pin and needs vectors of equal length for the first four pins. For each
    // sample the model writes the input, reads the delayed value, then adds the feedback to the
    // cell just written, so that the feedback is heard one delay later.
    std::vector<double> Run(const std::vector<std::vector<float>>& in, float rate) const
    {
        // The scales turn a sample value into a delay in samples, indexed by TimeMode. At 44.1 kHz
        // a value of 0.1 gives 44100, 44.1 and 1 samples.
        const float scales[] = {rate * 10.0f, rate * 0.01f, 10.0f};
        const float scale = scales[time_mode];
        const size_t n = in[0].size();
        // This is the default line length at 44.1 kHz, so the model only fits a rate with that
        // length. It must stay a power of two for the mask to wrap indexes.
        const int size = 131072;
        const uint32_t mask = size - 1;
        std::vector<double> line(size, 0.0), out(n);
        double h = 0.0;
        uint32_t w = 0;
        int32_t start_delay = 0;
        for (size_t i = 0; i < n; ++i) {
            // With static time the pin is read once per block, even when it streams. A change
            // inside a block takes effect at the next one.
            if (i % kBlock == 0) start_delay = static_cast<int32_t>(in[PN_DELAY_TIME][i] * scale);
            const uint32_t p = w & mask;
            // Writing before reading makes a delay of 0 return the current input.
            line[p] = in[PN_AUDIO_IN][i];
            double y;
            if (mode == kStaticTime) {
                // The write position moves downwards, so older samples lie at higher indexes and
                // the delay is added.
                y = line[(p + static_cast<uint32_t>(start_delay)) & mask];
            } else {
                const float u = (time_streams ? in[PN_DELAY_TIME][i] : static_time) * scale;
                const int32_t whole = static_cast<int32_t>(u);
                const double f = u - static_cast<float>(whole);
                const uint32_t a = (p + static_cast<uint32_t>(whole)) & mask;
                // The next index up is one sample older. A delay of 308.7 samples gives 0.3 of the
                // sample 308 back and 0.7 of the one 309 back.
                y = line[a] + f * (line[(a + 1) & mask] - line[a]);
            }
            out[i] = y;
            if (feedback_on) {
                const double g = pin_feedback ? in[PN_FEEDBACK][i] : static_feedback;
                const double d = pin_feedback ? in[PN_DAMPING][i] : static_damping;
                // This is a one-pole low-pass: h becomes y * (1 - d) + h * d. With d at 0 it
                // follows y, and with d at 1 it keeps its old value.
                h = y - (y - h) * d;
                line[p] += h * g;
            }
            // Going below 0 wraps to the largest 32-bit value, which the mask turns into the last
            // cell of the line.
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

TEST(DelayDamp, EveryVariantFollowsTheModelOfItsFormulas)
{
    struct Case {
        const char* what;
        int mode, time_mode;
        bool time_streams, feedback_streams, damping_streams;
        float feedback, damping;  // static values
    };
    const Case kCases[] = {
        {"static time, no feedback", kStaticTime, kMilliseconds, false, false, false, 0.0f, 0.0f},
        {"static time, damped feedback", kStaticTime, kMilliseconds, false, false, false, 0.5f, 0.3f},
        {"static time read per stretch, streaming feedback", kStaticTime, kSamples, true, true, false, 0, 0.2f},
        {"modulated, static time, no feedback", kModulatedTime, kMilliseconds, false, false, false, 0.0f, 0.0f},
        {"modulated, static time, static feedback", kModulatedTime, kSeconds, false, false, false, 0.6f, 0.2f},
        {"modulated time, no feedback", kModulatedTime, kMilliseconds, true, false, false, 0.0f, 0.0f},
        {"modulated time, static feedback", kModulatedTime, kMilliseconds, true, false, false, -0.4f, 0.5f},
        {"streaming feedback, static damping", kModulatedTime, kMilliseconds, true, true, false, 0, 0.4f},
        {"streaming damping, static feedback", kModulatedTime, kMilliseconds, false, false, true, 0.7f, 0},
    };
    constexpr float kRate = 44100.0f;
    const size_t n = 60 * kBlock;
    // The seed is fixed, so a failure can be repeated. The generator runs on from case to case,
    // which gives them different noise.
    std::mt19937 random(16);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The unit makes 0.7 mean about 308.7 samples, or 7 ms, in all three time modes. The
        // fraction exercises the interpolation.
        const double unit = c.time_mode == kSeconds ? 1.0e-3 : c.time_mode == kMilliseconds ? 1.0 : 44.1;
        const float static_time = static_cast<float>(0.7 * unit);  // 7 ms as 0.7 V
        std::vector<std::vector<float>> in(4);
        in[PN_AUDIO_IN].resize(n);
        for (float& x : in[PN_AUDIO_IN]) x = noise(random);
        // The streamed time swings between 0.4 and 1.0 units, about 176 to 441 samples, well
        // inside the line.
        in[PN_DELAY_TIME] = c.time_streams ? Lfo(n, 6.0, 0.3 * unit, 0.7 * unit) : std::vector<float>(n, static_time);
        in[PN_FEEDBACK] = c.feedback_streams ? Lfo(n, 3.0, 0.6, 0.0) : std::vector<float>(n, c.feedback);
        in[PN_DAMPING] = c.damping_streams ? Lfo(n, 2.0, 0.4, 0.5) : std::vector<float>(n, c.damping);

        ChannelRig rig(MakeModule(kId), kRate, kBlock);
        rig.Stream(PN_AUDIO_IN, PN_AUDIO_IN);
        const std::pair<int, bool> streams[] = {
            {PN_DELAY_TIME, c.time_streams}, {PN_FEEDBACK, c.feedback_streams}, {PN_DAMPING, c.damping_streams}};
        // A pin that does not stream gets the constant of its vector as text, multiplied by 10 to
        // turn it into volts.
        for (const auto& [pin, streaming] : streams) {
            if (streaming)
                rig.Stream(pin, pin);
            else
                rig.Set(pin, Text(10.0 * in[pin][0]));
        }
        rig.Set(PN_ACTIVE, u"1");
        rig.Set(PN_MODE, Choice(c.mode));
        rig.Set(PN_TIME_MODE, Choice(c.time_mode));
        rig.Record(PN_OUT);
        rig.Start();
        const auto out = rig.Run(static_cast<int>(n), in)[0];

        const bool feedback = c.feedback_streams || c.feedback != 0.0f;
        // Where this is false neither pin streams, and the vectors hold the static values
        // throughout, so both sources give the model the same numbers.
        const bool pin_feedback = c.mode == kStaticTime || c.feedback_streams || c.damping_streams;
        const Model model{c.mode,         c.time_mode,          feedback,   pin_feedback,
                          c.time_streams, in[PN_DELAY_TIME][0], c.feedback, c.damping};
        const auto expected = model.Run(in, kRate);
        // The tolerance leaves room for the rounding differences between the model's double
        // precision and the module's float output.
        for (size_t i = 0; i < n; ++i) ASSERT_NEAR(out[i], expected[i], 2e-5) << i;
    }
}

TEST(DelayDamp, OffByDefaultItIsSilentAndSleepsAndSwitchedOnItStartsFromASilentLine)
{
    ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
    rig.Stream(PN_AUDIO_IN, 0);
    rig.Set(PN_TIME_MODE, u"2");
    rig.Set(PN_DELAY_TIME, u"100");  // 100 samples
    rig.Set(PN_FEEDBACK, u"9");
    rig.Record(PN_OUT);
    ug_test_probe* probe = WatchStates(rig, PN_OUT);
    rig.Start();
    const std::vector<float> loud(4 * kBlock, 0.5f), silence(8 * kBlock, 0.0f);
    auto out = rig.Run(4 * kBlock, {loud})[0];
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float y) { return y == 0.0f; }));
    EXPECT_TRUE(rig.module->IsIdle());
    EXPECT_EQ(TakeStates(*probe).back().state, ST_STATIC);

    QueueEnum(rig, PN_ACTIVE, 1);
    out = rig.Run(4 * kBlock, {loud})[0];
    EXPECT_EQ(TakeStates(*probe).back().state, ST_RUN);
    EXPECT_EQ(out[100], 0.5f);  // the input, 100 samples later
    QueueEnum(rig, PN_ACTIVE, 0);
    rig.Run(2 * kBlock, {loud});
    EXPECT_TRUE(rig.module->IsIdle());
    QueueEnum(rig, PN_ACTIVE, 1);
    // With a gain of 0.9, sound left in the line from the loud blocks would be heard again within
    // these 512 samples. Zeros throughout show that switching on cleared it.
    out = rig.Run(8 * kBlock, {silence})[0];
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float y) { return y == 0.0f; }));
}

}  // namespace

namespace {

// Both delay libraries make their line, at the length a project sets, when
// processing starts: the memory was reserved at open.
TEST(DelayLines, ALineOfTheProjectsLengthIsMadeWithoutAllocatingWhileProcessing)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    struct Case {
        const char16_t* id;
        int setting_pin, active_pin;
    };
    // The delay's pins come from the enum above. For the chorus, 9 is its maximum pre-delay and 11
    // its switch.
    for (const Case& c :
         {Case{u"FAST_Delay_Lpf_Lne_QJ2003", PN_MAX_DELAY, PN_ACTIVE}, Case{u"2V_Chorus_QJ2003_Pro", 9, 11}}) {
        ChannelRig rig(MakeModule(c.id), 44100.0f, kBlock);
        rig.Set(c.setting_pin, u"0");  // the longest line
        rig.Set(c.active_pin, u"1");
        rig.Stream(0, 0);
        rig.Start();
        // Host blocks without the harness's own buffer lists, so that the
        // first blocks are counted whole.
        std::vector<float> in(kBlock, 0.25f), out(kBlock, 0.0f);
        // The pointers share one buffer, as the sound does not matter here. The host channel
        // counts passed below must not exceed the four entries.
        float* ins[] = {in.data(), in.data(), in.data(), in.data()};
        float* outs[] = {out.data(), out.data(), out.data(), out.data()};
        long allocations = 0;
        {
            // Counting begins after Start(), so it covers the first blocks but not the set-up. The
            // count is taken before the scope closes, and the check stays outside it so that its
            // own allocations are not included.
            vn::testkit::CountingScope counting;
            for (int b = 0; b < 4; ++b) {
                rig.h.VstIn()->SetHostBuffers(ins, rig.HostInputs());
                rig.h.VstOut()->SetHostBuffers(outs, rig.HostOutputs());
                rig.h.Master().Process(kBlock);
            }
            allocations = counting.Allocations();
        }
        EXPECT_EQ(allocations, 0) << CString(c.id).ToUtf8();
    }
}

}  // namespace
