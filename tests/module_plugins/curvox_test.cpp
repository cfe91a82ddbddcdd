// JQ_CURVOX (legacy entry) in the headless engine: the parabola against a
// per-sample reference, the limit read once per stretch, a limit of 0, and
// its sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

enum Pin { PN_INPUT, PN_LIMIT, PN_OUTPUT };
constexpr int kBlock = 64;
const char16_t* const kId = u"XW-JQ Curvox";

// x - x|x|/(4L) up to twice the limit, +-L beyond; 0 for a limit of 0.
double Reference(double x, double limit)
{
    if (limit == 0.0) return 0.0;
    const double a = std::fabs(x);
    if (a > 2.0 * limit) return x > 0.0 ? limit : -limit;
    return x - x * a / (4.0 * limit);
}

// Runs the input and limit streams through the module.
std::vector<float> Saturate(const std::vector<float>& input, const std::vector<float>& limit)
{
    ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
    rig.Stream(PN_INPUT, 0);
    rig.Stream(PN_LIMIT, 1);
    rig.Record(PN_OUTPUT);
    rig.Start();
    return rig.Run(static_cast<int>(input.size()), {input, limit})[0];
}

TEST(Curvox, BendsEachSampleTowardsItsLimitAndClipsBeyondTwiceIt)
{
    struct Case {
        float limit, x, expected;
    };
    const Case kCases[] = {
        {0.5f, 0.5f, 0.375f},
        {0.5f, 1.0f, 0.5f},
        {0.5f, 2.0f, 0.5f},
        {0.5f, -2.0f, -0.5f},
        {0.5f, 0.0f, 0.0f},
        {0.5f, -0.5f, -0.375f},
        {0.2f, 0.1f, 0.0875f},
        // A limit of 0 passes nothing, an input of 0 included (no NaN).
        {0.0f, 0.0f, 0.0f},
        {0.0f, 0.3f, 0.0f},
        {0.0f, -0.3f, 0.0f},
    };
    std::vector<float> input, limit;
    for (const Case& c : kCases) {
        // One whole block per case: the limit is read at the block's start.
        input.insert(input.end(), kBlock, c.x);
        limit.insert(limit.end(), kBlock, c.limit);
    }
    const auto out = Saturate(input, limit);
    for (size_t k = 0; k < std::size(kCases); ++k)
        EXPECT_EQ(out[k * kBlock + kBlock - 1], kCases[k].expected)
            << "limit " << kCases[k].limit << " input " << kCases[k].x;

    // A ramp over the whole curve, and limits so small that 1/(4L) overflows.
    for (const float l : {0.5f, 0.05f, 1.0e-40f}) {
        std::vector<float> ramp(4 * kBlock), limits(ramp.size(), l);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = -1.5f + 3.0f * static_cast<float>(i) / ramp.size();
        ramp[kBlock] = 0.0f;
        const auto bent = Saturate(ramp, limits);
        for (size_t i = 0; i < ramp.size(); ++i) {
            ASSERT_TRUE(std::isfinite(bent[i])) << l << " at " << i;
            ASSERT_NEAR(bent[i], Reference(ramp[i], l), 1e-6f) << l << " at " << i;
        }
    }
}

TEST(Curvox, ReadsTheLimitAtTheStartOfEachStretch)
{
    // The limit drops from 5 V to 2 V at sample 100: the block from 128 on
    // uses it; the first block computes from its own first limit.
    std::vector<float> input(3 * kBlock, 0.6f), limit(input.size(), 0.5f);
    for (size_t i = 100; i < limit.size(); ++i) limit[i] = 0.2f;
    const auto out = Saturate(input, limit);
    EXPECT_FLOAT_EQ(out[0], 0.42f);
    EXPECT_FLOAT_EQ(out[127], 0.42f);
    EXPECT_FLOAT_EQ(out[128], 0.2f);
}

TEST(Curvox, ASilentInputSettlesTheOutputAndSleepsAfterOneBlock)
{
    for (const bool streaming : {false, true}) {
        ChannelRig rig(MakeModule(kId), 44100.0f, kBlock);
        if (streaming)
            rig.Stream(PN_INPUT, 0);
        else
            rig.Set(PN_INPUT, u"0");
        rig.Record(PN_OUTPUT);
        ug_test_probe* probe = WatchStates(rig, PN_OUTPUT);
        rig.Start();
        const std::vector<float> input(4 * kBlock, 0.25f);
        const auto out = rig.Run(4 * kBlock, {input})[0];
        EXPECT_EQ(rig.module->IsIdle(), !streaming);
        const auto states = TakeStates(*probe);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back().state, streaming ? ST_RUN : ST_STATIC);
        EXPECT_FLOAT_EQ(out.back(), streaming ? 0.21875f : 0.0f);
    }
}

}  // namespace
