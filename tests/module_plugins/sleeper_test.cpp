// yq_sleeper in the headless engine: a copy of its input whose stream state
// Wake decides, and a chain behind it that sleeps while Wake is quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

enum Pin { PN_INPUT, PN_WAKE, PN_OUTPUT };
enum RescalerPin { RS_INPUT, RS_OUTPUT };
enum LevelPin { LV_AUDIO_A, LV_AUDIO_B, LV_LEVEL, LV_OUT_A };
constexpr int kBlock = 64;
const char16_t* const kId = u"YQ_Sleeper";

std::vector<float> Tone(int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = 0.4f * std::sin(0.05f * static_cast<float>(i));
    return x;
}

TEST(Sleeper, CopiesItsInputWithTheStreamStateWakeGives)
{
    struct Case {
        const char16_t* wake;
        int state;
        bool sleeps;
    };
    const Case kCases[] = {{u"0", ST_STATIC, true}, {u"3", ST_RUN, false}, {u"-0.5", ST_RUN, false}};
    const std::vector<float> input = Tone(6 * kBlock);
    for (const Case& c : kCases) {
        ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
        rig.Stream(PN_INPUT, 0);
        rig.Set(PN_WAKE, c.wake);
        rig.Record(PN_OUTPUT);
        ug_test_probe* probe = WatchStates(rig, PN_OUTPUT);
        rig.Start();
        const auto out = rig.Run(static_cast<int>(input.size()), {input})[0];
        const auto states = TakeStates(*probe);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back().state, c.state);
        EXPECT_EQ(rig.module->IsIdle(), c.sleeps);
        // The first block is a copy; asleep the output holds it.
        for (int i = 0; i < kBlock; ++i) ASSERT_EQ(out[i], input[i]) << i;
        for (size_t i = kBlock; i < out.size(); ++i) ASSERT_EQ(out[i], c.sleeps ? input[i % kBlock] : input[i]) << i;
    }
}

TEST(Sleeper, AStateChangeOfItsInputStartsTheCountdownAgain)
{
    ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
    auto* in = rig.h.Add(new ug_test_signal());
    in->Static(0.1f, kBlock / 2).Streaming(Tone(kBlock / 2));
    rig.h.Connect(in, ug_test_signal::PN_OUT, rig.module, PN_INPUT);
    rig.Record(PN_OUTPUT);
    rig.Start();
    // Wake is quiet. The input starts streaming at sample 32: the countdown
    // starts there again, so the module sleeps after the second block, not
    // the first.
    rig.Run(kBlock);
    EXPECT_FALSE(rig.module->IsIdle());
    rig.Run(kBlock);
    EXPECT_TRUE(rig.module->IsIdle());
}

TEST(Sleeper, TheChainBehindItSleepsWhileWakeIsQuietAndWakesWithWake)
{
    EngineHarness h(44100.0f, kBlock);
    ug_vst_in* host_in = h.AddVstIn(1);
    ug_vst_out* host_out = h.AddVstOut(1);
    ug_base* sleeper = h.Add(MakeModule(kId));
    ug_base* rescaler = h.Add(MakeModule(u"Bramwick Rescaler v2.0"));
    ug_base* level = h.Add(MakeModule(u"ST_Lev_Adj_QJ2003"));
    auto* wake = h.Add(new ug_test_signal());
    wake->Static(0.0f, 8 * kBlock).Streaming(Tone(4 * kBlock)).Static(0.0f);
    h.Connect(host_in, ug_vst_in::PN_FIRST_AUDIO, sleeper, PN_INPUT);
    h.Connect(wake, ug_test_signal::PN_OUT, sleeper, PN_WAKE);
    h.Connect(sleeper, PN_OUTPUT, rescaler, RS_INPUT);
    h.Connect(rescaler, RS_OUTPUT, level, LV_AUDIO_A);
    h.Connect(level, LV_OUT_A, host_out, ug_vst_out::PN_FIRST_AUDIO);
    for (ug_base* m : {sleeper, rescaler, level}) h.SetDefaults(m);
    h.Start();
    const std::vector<ug_base*> chain{sleeper, rescaler, level};
    auto asleep = [&] { return std::count_if(chain.begin(), chain.end(), [](ug_base* m) { return m->IsIdle(); }); };

    const std::vector<float> tone = Tone(kBlock);
    AudioChannels out(1);
    auto block = [&] {
        out[0].assign(kBlock, 0.0f);
        h.ProcessBlock({tone}, out, kBlock);
    };
    for (int b = 0; b < 6; ++b) block();
    EXPECT_EQ(asleep(), 3);  // Wake is a quiet 0 V: the whole chain sleeps
    block();
    block();
    block();  // Wake streams from block 8 on
    EXPECT_EQ(asleep(), 0);
    // Awake, the chain plays the input rescaled (-5..5 V to 0..10 V).
    for (int i = 0; i < kBlock; ++i) ASSERT_FLOAT_EQ(out[0][i], (tone[i] + 0.5f)) << i;
    for (int b = 0; b < 8; ++b) block();  // quiet again from block 12
    EXPECT_EQ(asleep(), 3);
}

}  // namespace
