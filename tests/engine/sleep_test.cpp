#include <gtest/gtest.h>

#include "engine/USampBlock.h"
#include "engine/ug_vst_out.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

TEST(Sleep, StaticChainLeavesRunListAndWakesOnNewValue)
{
    EngineHarness h(44100.0f, 64);
    auto* gain = h.Add(new ug_test_gain(2.0f));
    auto* out = h.AddVstOut(1);
    h.Connect(gain, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.SetValue(gain, ug_test_gain::PN_IN, u"1.5");  // 1.5 V: 0.15 in engine units
    h.Start();

    AudioChannels none, o(1, std::vector<float>(64));
    for (int i = 0; i < 4; ++i) h.ProcessBlock(none, o, 64);
    for (float v : o[0]) EXPECT_FLOAT_EQ(v, 0.3f);
    ug_base* io = h.Top().GetIoModule();
    EXPECT_TRUE(gain->IsIdle());
    EXPECT_TRUE(io->IsIdle());
    EXPECT_FALSE(h.Master().IsInRunList(gain));
    EXPECT_FALSE(h.Master().IsInRunList(io));
    EXPECT_TRUE(h.Master().IsInRunList(out));

    // A new constant: the source writes it and announces it; the gain wakes,
    // follows for one block and sleeps again.
    UPlug* source = gain->GetPlug(ug_test_gain::PN_IN)->connectors[0]->from;
    source->GetSampleBlock()->Fill(0.25f, h.Master().GetBlockSize());
    source->TransmitState(h.Master().Position(), ST_STATIC);
    EXPECT_TRUE(h.Master().IsInRunList(gain));
    h.ProcessBlock(none, o, 64);
    for (float v : o[0]) EXPECT_FLOAT_EQ(v, 0.5f);
    h.ProcessBlock(none, o, 64);
    EXPECT_TRUE(gain->IsIdle());
    for (float v : o[0]) EXPECT_FLOAT_EQ(v, 0.5f);

    // Running input: the gain stays in the list.
    source->TransmitState(h.Master().Position(), ST_RUN);
    for (int i = 0; i < 3; ++i) h.ProcessBlock(none, o, 64);
    EXPECT_FALSE(gain->IsIdle());
}

TEST(Sleep, SuspendAndResume)
{
    EngineHarness h(44100.0f, 64);
    auto* keep = h.Add(new ug_test_probe());
    auto* p = h.Add(new ug_test_probe());
    keep->flags |= UGF_NEVER_SUSPEND;
    h.Start();
    keep->Suspend();
    EXPECT_EQ(keep->flags & UGF_SUSPENDED, 0u);
    EXPECT_TRUE(h.Master().IsInRunList(keep));

    // An idle module without events stays out of the list on resume.
    p->SleepNow();
    h.Master().Process(64);
    ASSERT_TRUE(p->IsIdle());
    p->Suspend();
    p->AddEvent(new VarnolaEvent(h.Master().Position(), UET_UI_NOTIFY, 3, 0));  // no wake while suspended
    EXPECT_FALSE(h.Master().IsInRunList(p));
    p->ClearEvents();
    p->Resume();
    EXPECT_FALSE(h.Master().IsInRunList(p));
    // With a queued event it wakes.
    p->Suspend();
    p->AddEvent(new VarnolaEvent(h.Master().Position(), UET_UI_NOTIFY, 3, 0));
    p->Resume();
    EXPECT_TRUE(h.Master().IsInRunList(p));
}

}  // namespace
