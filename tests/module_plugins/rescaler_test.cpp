// zq_rescaler in the headless engine: the linear map of its ranges against
// a per-sample reference, and its sleep after a static input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

enum Pin { PN_INPUT, PN_OUTPUT, PN_IN_LOW, PN_IN_HIGH, PN_OUT_LOW, PN_OUT_HIGH };
constexpr int kBlock = 64;

struct Range {
    float in_low, in_high, out_low, out_high;
};

float Reference(const Range& r, float x)
{
    const float scale = r.in_high == r.in_low ? 0.0f : (r.out_high - r.out_low) / (r.in_high - r.in_low);
    return (x - r.in_low * 0.1f) * scale + r.out_low * 0.1f;
}

std::u16string Text(float v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

TEST(Rescaler, MapsEverySampleFromOneRangeOntoTheOther)
{
    const Range kRanges[] = {
        {-5, 5, 0, 10},     // the defaults: -5 V gives 0 V, 5 V gives 10 V
        {0, 10, 10, -10},   // inverted and widened
        {2, 2, 3, 7},       // equal In Low and In High: Out Low for every input
        {-1, 4, -0.5f, 0},  // fractions of a volt
    };
    std::vector<float> input(1000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = -1.2f + 0.0024f * static_cast<float>(i);
    for (const Range& r : kRanges) {
        ChannelRig rig(MakeModule(u"Bramwick Rescaler v2.0"), 44100.0f, kBlock);
        rig.Stream(PN_INPUT, 0);
        rig.Set(PN_IN_LOW, Text(r.in_low));
        rig.Set(PN_IN_HIGH, Text(r.in_high));
        rig.Set(PN_OUT_LOW, Text(r.out_low));
        rig.Set(PN_OUT_HIGH, Text(r.out_high));
        rig.Record(PN_OUTPUT);
        rig.Start();
        const auto out = rig.Run(static_cast<int>(input.size()), {input})[0];
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], Reference(r, input[i])) << "range " << r.in_low << " " << r.in_high << " at " << i;
    }
    // The defaults' ends exactly.
    EXPECT_EQ(Reference(kRanges[0], -0.5f), 0.0f);
    EXPECT_EQ(Reference(kRanges[0], 0.5f), 1.0f);
}

TEST(Rescaler, SleepsABlockAfterItsInputSettlesAndARangeChangeWakesItForOneBlock)
{
    ChannelRig rig(MakeModule(u"Bramwick Rescaler v2.0"), 44100.0f, kBlock);
    rig.Set(PN_INPUT, u"-5");
    rig.Record(PN_OUTPUT);
    ug_test_probe* probe = WatchStates(rig, PN_OUTPUT);
    rig.Start();
    // The input is static from the start: one block, then sleep.
    auto out = rig.Run(kBlock / 2)[0];
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FALSE(rig.module->IsIdle());
    rig.Run(kBlock / 2);
    EXPECT_TRUE(rig.module->IsIdle());
    const auto settled = TakeStates(*probe);
    ASSERT_FALSE(settled.empty());
    EXPECT_EQ(settled.back().state, ST_STATIC);

    QueueFloat(rig, PN_OUT_LOW, 2.0f);  // -5 V now maps onto 2 V
    const uint32_t woken = rig.h.VstOut()->sample_clock;
    out = rig.Run(kBlock / 2)[0];
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FALSE(rig.module->IsIdle());
    const auto announced = TakeStates(*probe);
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), (StateReport{woken, ST_STATIC}));
    rig.Run(kBlock / 2);
    EXPECT_TRUE(rig.module->IsIdle());
}

}  // namespace
