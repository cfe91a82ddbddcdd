// The counters and the shift register against clock sequences: edges inside
// blocks and on their boundaries, reset, wrap, static level changes.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "modules/utility/ug_logic_counters.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr int kBlock = ModuleUnderTest::kBlock;

// 5 V on the listed samples, 0 V elsewhere.
std::function<float(uint32_t)> HighAt(std::set<uint32_t> samples)
{
    return [samples = std::move(samples)](uint32_t t) { return samples.count(t) ? 0.5f : 0.0f; };
}

// A square wave starting high: `high` samples at 5 V, then `low` at 0 V.
std::function<float(uint32_t)> Square(uint32_t high, uint32_t low)
{
    return [=](uint32_t t) { return t % (high + low) < high ? 0.5f : 0.0f; };
}

// The value the outputs show at sample t (B0 the lowest bit).
uint32_t Shown(const ModuleUnderTest& mut, uint32_t t)
{
    uint32_t v = 0;
    for (int b = 0; b < mut.Outputs(); ++b)
        if (mut.Output(b)[t] == 0.5f) v |= 1u << b;
    return v;
}

// Index of the one high output at sample t (-1 when not exactly one).
int HighOutput(const ModuleUnderTest& mut, uint32_t t)
{
    int high = -1;
    for (int k = 0; k < mut.Outputs(); ++k) {
        if (mut.Output(k)[t] == 0.5f) {
            if (high >= 0) return -1;
            high = k;
        }
    }
    return high;
}

ModuleUnderTest& RunBlocks(ModuleUnderTest& mut, int blocks)
{
    mut.Start(static_cast<size_t>(blocks * kBlock));
    mut.Run(blocks * kBlock);
    return mut;
}

TEST(BinaryCounter, CountsEdgesInsideBlocksAndOnTheirBoundaries)
{
    // Rising edges at 0 (the very first sample: not counted), at 63 and 65
    // around a block boundary, at 127 and 192 (the last and the first
    // sample of a block) and at 300.
    ModuleUnderTest mut(CreateModule(u"Binary Counter"));
    mut.Stream(ug_logic_Bin_Count::PN_CLOCK, HighAt({0, 1, 63, 65, 66, 127, 192, 193, 300}));
    RunBlocks(mut, 6);
    const std::vector<std::pair<uint32_t, uint32_t>> counts = {
        {0, 0}, {62, 0}, {63, 1}, {64, 1}, {65, 2}, {126, 2}, {127, 3}, {191, 3}, {192, 4}, {299, 4}, {300, 5}};
    for (const auto& [t, count] : counts) EXPECT_EQ(Shown(mut, t), count) << "at sample " << t;
    // B0 changes at every counted edge, announced there.
    const std::vector<Announcement> b0 = {{0, ST_STATIC},   {63, ST_STATIC},  {65, ST_STATIC},
                                          {127, ST_STATIC}, {192, ST_STATIC}, {300, ST_STATIC}};
    EXPECT_EQ(mut.States(0), b0);
}

TEST(BinaryCounter, WrapsToZeroAfter256Edges)
{
    // A square wave high at time 0: edges at 4, 8, ... count; the 256th
    // counted edge (sample 1024) turns every output off.
    ModuleUnderTest mut(CreateModule(u"Binary Counter"));
    mut.Stream(ug_logic_Bin_Count::PN_CLOCK, Square(2, 2));
    RunBlocks(mut, 20);
    EXPECT_EQ(Shown(mut, 3), 0u);
    EXPECT_EQ(Shown(mut, 4), 1u);
    EXPECT_EQ(Shown(mut, 1023), 255u);
    EXPECT_EQ(Shown(mut, 1024), 0u);
    EXPECT_EQ(Shown(mut, 1028), 1u);
}

TEST(BinaryCounter, ResetClearsAndHoldsTheCount)
{
    // Reset rises at 100 (count cleared there) and stays high to 150: the
    // edges at 120 and 140 do not count; the edge at 160 does.
    ModuleUnderTest mut(CreateModule(u"Binary Counter"));
    mut.Stream(ug_logic_Bin_Count::PN_CLOCK, HighAt({20, 40, 60, 120, 140, 160}));
    mut.Stream(ug_logic_Bin_Count::PN_RESET, [](uint32_t t) { return t >= 100 && t < 150 ? 0.5f : 0.0f; });
    RunBlocks(mut, 4);
    EXPECT_EQ(Shown(mut, 99), 3u);
    EXPECT_EQ(Shown(mut, 100), 0u);
    EXPECT_EQ(Shown(mut, 159), 0u);
    EXPECT_EQ(Shown(mut, 160), 1u);
}

TEST(BinaryCounter, AStaticLevelChangeCountsAtTheEventsSample)
{
    // Clock set like a slider: 5 V at 70, 0 V at 90, 5 V at 200.
    ModuleUnderTest mut(CreateModule(u"Binary Counter"));
    mut.Play(ug_logic_Bin_Count::PN_CLOCK, [](uint32_t t) { return (t >= 70 && t < 90) || t >= 200 ? 0.5f : 0.0f; },
             {{0, ST_STATIC}, {70, ST_STATIC}, {90, ST_STATIC}, {200, ST_STATIC}});
    RunBlocks(mut, 8);
    EXPECT_EQ(Shown(mut, 69), 0u);
    EXPECT_EQ(Shown(mut, 70), 1u);
    EXPECT_EQ(Shown(mut, 199), 1u);
    EXPECT_EQ(Shown(mut, 200), 2u);
    EXPECT_TRUE(mut.Asleep().back());
}

TEST(StepCounter, AdvancesWrapsAndResets)
{
    // Three outputs: the first high at start; edges give the second, the
    // third, the first; a rising Reset returns to the first.
    ModuleUnderTest mut(CreateModule(u"Step Counter"), 3, DR_OUT);
    ASSERT_EQ(mut.Outputs(), 3);
    mut.Stream(ug_logic_counter::PN_CLOCK, HighAt({10, 30, 64, 100}));
    mut.Stream(ug_logic_counter::PN_RESET, HighAt({120}));
    RunBlocks(mut, 3);
    const std::vector<std::pair<uint32_t, int>> high = {{0, 0},  {9, 0},   {10, 1},  {30, 2},  {63, 2},
                                                        {64, 0}, {100, 1}, {119, 1}, {120, 0}, {191, 0}};
    for (const auto& [t, k] : high) EXPECT_EQ(HighOutput(mut, t), k) << "at sample " << t;
}

TEST(StepCounter, AClockHighAtTheStartAdvancesOnlyTheFirstKind)
{
    // "Step Counter" takes an edge on the very first sample, "Step Counter2"
    // does not.
    for (const auto& [id, first] : {std::pair{u"Step Counter", 1}, std::pair{u"Step Counter2", 0}}) {
        ModuleUnderTest mut(CreateModule(id), 3, DR_OUT);
        mut.Stream(ug_logic_counter::PN_CLOCK, HighAt({0, 1, 50}));
        RunBlocks(mut, 2);
        EXPECT_EQ(HighOutput(mut, 0), first);
        EXPECT_EQ(HighOutput(mut, 50), first + 1);
    }
}

TEST(StepCounter, AClockEdgeWhileResetIsHighDoesNotCount)
{
    ModuleUnderTest mut(CreateModule(u"Step Counter"), 2, DR_OUT);
    mut.Stream(ug_logic_counter::PN_CLOCK, HighAt({20, 40}));
    mut.Hold(ug_logic_counter::PN_RESET, 0.5f);
    RunBlocks(mut, 2);
    EXPECT_EQ(HighOutput(mut, 100), 0);
}

TEST(DecadeCounter, TenEdgesComeBackToTheFirstOutput)
{
    ModuleUnderTest mut(CreateModule(u"Decade Counter"));
    ASSERT_EQ(mut.Outputs(), 10);
    mut.Stream(ug_logic_counter::PN_CLOCK,
               [](uint32_t t) { return t % 10 >= 7 ? 0.5f : 0.0f; });  // edges at 7, 17, ...
    RunBlocks(mut, 3);
    EXPECT_EQ(HighOutput(mut, 6), 0);
    for (uint32_t edge = 1; edge <= 12; ++edge)
        EXPECT_EQ(HighOutput(mut, 10 * edge - 3), static_cast<int>(edge % 10)) << "after edge " << edge;
}

TEST(ShiftRegister, ShiftsInTheInputLevelAndClearsOnReset)
{
    // Input high: four edges light B0 to B3; with Input low the fifth edge
    // shifts a 0 in; Reset rising at 150 clears every output there, and the
    // edge at 170, while Reset is still high, shifts all the same.
    ModuleUnderTest mut(CreateModule(u"Shift Register"));
    ASSERT_EQ(mut.Outputs(), 10);
    mut.Stream(ug_logic_shift::PN_CLOCK, HighAt({10, 20, 30, 40, 100, 170}));
    mut.Stream(ug_logic_shift::PN_INPUT, [](uint32_t t) { return t < 50 || t >= 160 ? 0.5f : 0.0f; });
    mut.Stream(ug_logic_shift::PN_RESET, [](uint32_t t) { return t >= 150 && t < 200 ? 0.5f : 0.0f; });
    RunBlocks(mut, 4);
    EXPECT_EQ(Shown(mut, 9), 0u);
    EXPECT_EQ(Shown(mut, 10), 0b1u);
    EXPECT_EQ(Shown(mut, 40), 0b1111u);
    EXPECT_EQ(Shown(mut, 100), 0b11110u);
    EXPECT_EQ(Shown(mut, 149), 0b11110u);
    EXPECT_EQ(Shown(mut, 150), 0u);
    EXPECT_EQ(Shown(mut, 170), 0b1u);
}

TEST(ShiftRegister, KeepsShiftingPastItsWordWithoutOverflow)
{
    // Forty edges with Input high: bits leave the top of the value (which a
    // signed shift would overflow); the ten outputs stay high.
    ModuleUnderTest mut(CreateModule(u"Shift Register"));
    mut.Stream(ug_logic_shift::PN_CLOCK, Square(2, 2));
    mut.Hold(ug_logic_shift::PN_INPUT, 0.5f);
    RunBlocks(mut, 3);
    EXPECT_EQ(Shown(mut, 4 * 9), 0x3FFu);
    EXPECT_EQ(Shown(mut, 4 * 40), 0x3FFu);
}

}  // namespace
