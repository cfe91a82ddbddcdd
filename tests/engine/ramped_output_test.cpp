/*
 * Checks, sample by sample, what a ramped_output writes into a pin's buffer and which state
 * changes it sends downstream. A source module lets the ramp fill its output, and a probe
 * connected to that output logs the states with their clocks. The fixture lets both settle for 32
 * frames and empties the log, so a test starts at clock 32 with the output resting at 0.
 */
#include <gtest/gtest.h>

#include "engine/ramped_output.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

// A module whose audio output is driven by a ramped_output.
class ug_ramp_source : public ug_base {
public:
    ug_base* Create() override { return new ug_ramp_source(); }
    void ListPins(PinList& pins) override
    {
        PinDescription out;
        out.name = u"Out";
        out.direction = DR_OUT;
        out.datatype = DT_FSAMPLE;
        pins.push_back(out);
    }
    void Open() override
    {
        ug_base::Open();
        ramp.Bind(GetPlug(0));
        SetProcessFunction(&ug_ramp_source::Run);
    }
    void Run(int offset, int count) noexcept
    {
        // Starts as true for each block, so a false can only come from Process; slept keeps the
        // answer of the latest Run.
        bool may_sleep = true;
        ramp.Process(offset, count, may_sleep);
        slept = may_sleep;
    }
    ramped_output ramp;
    bool slept = false;
};

struct RampRig : ::testing::Test {
    RampRig() : h(44100.0f, 16)
    {
        src = h.Add(new ug_ramp_source());
        probe = h.Add(new ug_test_probe());
        h.Connect(src, 0, probe, ug_test_probe::PN_IN);
        src->ramp.Init(ramped_output::LINEAR, 4);
        h.Start();
        h.Master().Process(32);  // settle the initial jump to 0
        probe->log.clear();
    }
    const float* Samples() const { return src->GetPlug(0)->GetSamplePointer(); }
    std::vector<ug_test_probe::Entry> States() const
    {
        std::vector<ug_test_probe::Entry> s;
        for (auto& e : probe->log)
            if (e.kind == 's') s.push_back(e);
        return s;
    }
    EngineHarness h;
    ug_ramp_source* src = nullptr;
    ug_test_probe* probe = nullptr;
};

TEST_F(RampRig, LinearRampEndsStaticOnItsLastSample)
{
    // Four steps of 0.25 begin on the first frame, so the target is reached at clock 32 + 3 = 35,
    // and the static event carries that clock, not 36.
    src->ramp.SetTarget(h.Master().Position(), 1.0f, 4);
    h.Master().Process(16);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Samples()[i], expected[i]) << i;
    const auto s = States();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].b, ST_RUN);
    EXPECT_EQ(s[0].clock, 32u);
    EXPECT_EQ(s[1].b, ST_STATIC);
    EXPECT_EQ(s[1].clock, 35u);  // the fourth sample
    EXPECT_FALSE(src->slept);
    h.Master().Process(16);  // one more block of the constant
    h.Master().Process(16);
    EXPECT_TRUE(src->slept);
}

// A length of 0 leaves nothing to run, so one static event replaces the run and static pair.
TEST_F(RampRig, JumpWritesTargetAtOnceWithoutRunning)
{
    src->ramp.SetTarget(h.Master().Position(), -0.5f, 0);
    h.Master().Process(16);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Samples()[i], -0.5f);
    const auto s = States();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].b, ST_STATIC);
    EXPECT_EQ(s[0].clock, 32u);
}

TEST_F(RampRig, SameTargetWhileStaticDoesNothing)
{
    src->ramp.SetTarget(h.Master().Position(), 0.0f, 4);
    h.Master().Process(16);
    EXPECT_TRUE(States().empty());
}

TEST_F(RampRig, CubicRampIsSmoothAndEndsOnTarget)
{
    // Set takes no length, so the 8 frames come from this Init. The curve gives 0.5 at i = 3,
    // where t = 0.5, and 1 at i = 7.
    src->ramp.Init(ramped_output::CUBIC, 8);
    src->ramp.Set(h.Master().Position(), 1.0f);
    h.Master().Process(16);
    for (int i = 0; i < 8; ++i) {
        const double t = (i + 1) / 8.0;
        EXPECT_NEAR(Samples()[i], 3 * t * t - 2 * t * t * t, 1e-5) << i;
    }
    EXPECT_FLOAT_EQ(Samples()[12], 1.0f);
}

}  // namespace
