// The two modules with the four update modes, qj_economy_mode (the signal
// passed on) and qj_pitch_volt_to_time (the period of a pitch): what each
// mode writes and which stream states it reports, for streaming and static
// inputs; and the pitch conversion against a double-precision reference.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

enum Pin { PN_IN, PN_OUT, PN_MODE };
enum Mode { kStep, kRealtime, kBlockStatus, kBlockStream };
constexpr int kBlock = 64;

// The period of 13.75 Hz x 2^volts, in seconds / 10.
double Period(double volts)
{
    return 0.1 / (13.75 * std::exp2(volts));
}

struct Converter {
    const char16_t* id;
    std::function<double(float)> expected;  // of one input sample
    double tolerance;                       // relative (the float sum 3 + volts/10 rounds)
};
const Converter kConverters[] = {
    {u"Option_Signal_Conversion_Economy_Mode_QJ2005", [](float x) { return x; }, 0.0},
    {u"Pitch_Volt_to_Time_QJ2004", [](float x) { return Period(10.0 * x); }, 5e-6},
};

void ExpectValue(float got, const Converter& c, float input, const char* where, size_t i)
{
    const double want = c.expected(input);
    ASSERT_NEAR(got, want, c.tolerance * std::fabs(want)) << CString(c.id).ToUtf8() << " " << where << " " << i;
}

std::vector<float> Ramp(int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = -0.2f + 0.001f * static_cast<float>(i);
    return x;
}

TEST(UpdateModes, EachModeWritesAndReportsAStreamingInputAsPublished)
{
    // A stream of four blocks, then a held value.
    const std::vector<float> ramp = Ramp(4 * kBlock);
    const float held = 0.3f;
    for (const Converter& c : kConverters) {
        for (const int mode : {kStep, kRealtime, kBlockStatus, kBlockStream}) {
            SCOPED_TRACE(mode);
            ChannelRig rig(MakeModule(c.id), 44100.0f, kBlock);
            auto* in = rig.h.Add(new ug_test_signal());
            in->Streaming(ramp).Static(held);
            rig.h.Connect(in, ug_test_signal::PN_OUT, rig.module, PN_IN);
            rig.Set(PN_MODE, std::u16string(1, static_cast<char16_t>(u'0' + mode)));
            rig.Record(PN_OUT);
            ug_test_probe* probe = WatchStates(rig, PN_OUT);
            rig.Start();

            auto out = rig.Run(kBlock)[0];
            const bool streams = mode == kRealtime || mode == kBlockStream;
            EXPECT_EQ(TakeStates(*probe).back().state, streams ? ST_RUN : ST_STATIC);
            const auto later = rig.Run(3 * kBlock)[0];
            out.insert(out.end(), later.begin(), later.end());
            for (size_t i = 0; i < out.size(); ++i) {
                const float input = mode == kStep ? ramp[0] : mode == kRealtime ? ramp[i] : ramp[i - i % kBlock];
                ExpectValue(out[i], c, input, "streaming", i);
            }
            // Block/Status announces each new block value; the others
            // announced once.
            EXPECT_EQ(TakeStates(*probe).size(), mode == kBlockStatus ? 3u : 0u);
            EXPECT_FALSE(rig.module->IsIdle());

            // The held value: one more block, then sleep.
            out = rig.Run(kBlock)[0];
            ExpectValue(out[kBlock - 1], c, held, "held", 0);
            EXPECT_EQ(TakeStates(*probe).back(), (StateReport{4 * kBlock, ST_STATIC}));
            EXPECT_TRUE(rig.module->IsIdle());
        }
    }
}

TEST(UpdateModes, AStaticInputIsWrittenForOneBlockAndAModeChangeAnnouncesItAgain)
{
    for (const Converter& c : kConverters) {
        for (const int mode : {kStep, kRealtime, kBlockStatus, kBlockStream}) {
            SCOPED_TRACE(mode);
            ChannelRig rig(MakeModule(c.id), 44100.0f, kBlock);
            rig.Set(PN_IN, u"5");
            rig.Set(PN_MODE, std::u16string(1, static_cast<char16_t>(u'0' + mode)));
            rig.Record(PN_OUT);
            ug_test_probe* probe = WatchStates(rig, PN_OUT);
            rig.Start();
            auto out = rig.Run(kBlock)[0];
            ExpectValue(out[0], c, 0.5f, "static", 0);
            EXPECT_EQ(TakeStates(*probe).back().state, ST_STATIC);
            EXPECT_TRUE(rig.module->IsIdle());

            // The same value again in another mode: announced, one block, sleep.
            const uint32_t changed = rig.h.VstOut()->sample_clock;
            QueueEnum(rig, PN_MODE, static_cast<int16_t>((mode + 2) % 4));
            out = rig.Run(kBlock)[0];
            ExpectValue(out[kBlock - 1], c, 0.5f, "static", 1);
            EXPECT_EQ(TakeStates(*probe), (std::vector<StateReport>{{changed, ST_STATIC}}));
            EXPECT_TRUE(rig.module->IsIdle());
        }
    }
}

TEST(UpdateModes, ThePeriodOfAPitchAcrossTheWholeRange)
{
    const double low = Period(-30.0), high = Period(31.0);
    struct Case {
        float volts;
        double expected;
    };
    const Case kCases[] = {
        {5.0f, 1.0 / 4400.0},  // 440 Hz: 2.27 ms, 0.00227 V
        {0.0f, 0.1 / 13.75},   // 13.75 Hz
        {1.0f, 0.05 / 13.75},  // an octave up halves it
        {-30.0f, low},         // the lowest handled
        {30.0f, Period(30.0)},
        {2.37f, Period(2.37)},
        {-7.61f, Period(-7.61)},
        // Outside the tables the input is held to -30 V up to just below
        // 31 V; NaN is taken as -30 V.
        {-45.0f, low},
        {-std::numeric_limits<float>::infinity(), low},
        {std::numeric_limits<float>::quiet_NaN(), low},
        {31.0f, high},
        {1.0e30f, high},
    };
    std::vector<float> input;
    for (const Case& c : kCases) input.push_back(0.1f * c.volts);
    ChannelRig rig(MakeModule(u"Pitch_Volt_to_Time_QJ2004"), 44100.0f, kBlock);
    rig.Stream(PN_IN, 0);
    rig.Record(PN_OUT);  // Realtime, the default: every sample converted
    rig.Start();
    const auto out = rig.Run(static_cast<int>(input.size()), {input})[0];
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_NEAR(out[i], kCases[i].expected, 5e-6 * kCases[i].expected) << kCases[i].volts << " V";
}

}  // namespace
