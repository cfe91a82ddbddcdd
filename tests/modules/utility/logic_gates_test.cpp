// The gates: truth tables for 0 to 8 inputs driven right at the logic
// thresholds, and the NOT gate's static inputs.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr float kHigh = 0.33333334f;  // a false level needs more than this
constexpr float kLow = 0.16666667f;   // a true level needs less than this to turn false
const float kJustAbove = std::nextafter(kHigh, 1.0f);
const float kJustBelow = std::nextafter(kLow, 0.0f);
constexpr int kSegment = 3;  // samples per row of the truth table

struct Gate {
    const char* name;
    const char16_t* id;
    bool (*answer)(int trues, int inputs);
};

const Gate kGates[] = {
    {"AND", u"AND Gate", [](int t, int n) { return t == n; }},
    {"NAND", u"NAND Gate", [](int t, int n) { return t < n; }},
    {"NOR", u"NOR Gate", [](int t, int) { return t == 0; }},
    {"OR", u"OR Gate", [](int t, int) { return t > 0; }},
    {"XOR", u"XOR Gate", [](int t, int) { return t % 2 == 1; }},
};

// Input k during row `row` of the table: its level is bit k of the row. The
// row's first sample turns the level with the nearest value past the
// threshold; the others sit exactly on a threshold, which changes nothing.
float ThresholdInput(int k, uint32_t t)
{
    const uint32_t row = t / kSegment;
    const bool level = (row >> k) & 1u;
    const bool before = row > 0 && (((row - 1) >> k) & 1u);
    if (t % kSegment == 0 && level != before) return level ? kJustAbove : kJustBelow;
    return level ? kLow : kHigh;
}

void PrintTo(const Gate& gate, std::ostream* os)
{
    *os << gate.name;
}

class GateTruthTable : public testing::TestWithParam<Gate> {};

TEST_P(GateTruthTable, EveryRowOfOneToEightInputsAtTheThresholds)
{
    const Gate& gate = GetParam();
    for (int inputs = 1; inputs <= 8; ++inputs) {
        ModuleUnderTest mut(CreateModule(gate.id), inputs);
        ASSERT_EQ(mut.Inputs(), inputs);
        for (int k = 0; k < inputs; ++k) mut.Stream(k, [k](uint32_t t) { return ThresholdInput(k, t); });
        const int rows = 1 << inputs;
        const int frames =
            (rows * kSegment + ModuleUnderTest::kBlock - 1) / ModuleUnderTest::kBlock * ModuleUnderTest::kBlock;
        mut.Start(static_cast<size_t>(frames));
        mut.Run(frames);
        for (int row = 0; row < rows; ++row) {
            const float want = gate.answer(std::popcount(static_cast<unsigned>(row)), inputs) ? 0.5f : 0.0f;
            for (int s = 0; s < kSegment; ++s)
                ASSERT_EQ(mut.Output(0)[static_cast<size_t>(row * kSegment + s)], want)
                    << gate.name << " with " << inputs << " inputs, row " << row << " sample " << s;
        }
    }
}

TEST_P(GateTruthTable, WithoutInputsAnswersAtOnceAndSleeps)
{
    const Gate& gate = GetParam();
    ModuleUnderTest mut(CreateModule(gate.id));
    ASSERT_EQ(mut.Inputs(), 0);
    mut.Start(4 * ModuleUnderTest::kBlock);
    mut.Run(4 * ModuleUnderTest::kBlock);
    const float want = gate.answer(0, 0) ? 0.5f : 0.0f;
    for (float x : mut.Output(0)) ASSERT_EQ(x, want) << gate.name;
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}})) << gate.name;
    EXPECT_TRUE(mut.Asleep().back()) << gate.name;
}

INSTANTIATE_TEST_SUITE_P(Gates, GateTruthTable, testing::ValuesIn(kGates),
                         [](const testing::TestParamInfo<Gate>& info) { return std::string(info.param.name); });

TEST(LogicGates, UnconnectedInputsReadFalse)
{
    // Inputs at 0 V: NAND and NOR give 5 V from the first sample, the rest 0 V.
    for (const Gate& gate : kGates) {
        ModuleUnderTest mut(CreateModule(gate.id), 2);
        mut.Start(ModuleUnderTest::kBlock);
        mut.Run(ModuleUnderTest::kBlock);
        EXPECT_EQ(mut.Output(0)[0], gate.answer(0, 2) ? 0.5f : 0.0f) << gate.name;
    }
}

TEST(NotGate, StaticInputsSwitchAtTheirSample)
{
    // 0 V gives 5 V; a static 5 V from sample 100 gives 0 V from there on,
    // announced there; the module sleeps one block later.
    ModuleUnderTest mut(CreateModule(u"NOT Gate"));
    constexpr uint32_t kStep = 100;
    mut.Play(0, [](uint32_t t) { return t < kStep ? 0.0f : 0.5f; }, {{0, ST_STATIC}, {kStep, ST_STATIC}});
    const int frames = 8 * ModuleUnderTest::kBlock;
    mut.Start(frames);
    mut.Run(frames);
    for (uint32_t t = 0; t < static_cast<uint32_t>(frames); ++t)
        ASSERT_EQ(mut.Output(0)[t], t < kStep ? 0.5f : 0.0f) << t;
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}, {kStep, ST_STATIC}}));
    EXPECT_FALSE(mut.Asleep()[kStep / ModuleUnderTest::kBlock]);
    EXPECT_TRUE(mut.Asleep()[(kStep + ModuleUnderTest::kBlock - 1) / ModuleUnderTest::kBlock + 1]);
}

TEST(NotGate, RisingSlowlyTurnsTrueOnlyAboveTheThreshold)
{
    // A ramp from 0 V: exactly 3.3333334 V keeps the level false; the next
    // float above turns it; it stays true down to the low threshold.
    const std::vector<float> ramp = {0.0f, 0.2f, kHigh, kHigh, kJustAbove, 0.25f, kLow, kLow, kJustBelow, 0.3f};
    const std::vector<float> want = {0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f};
    ModuleUnderTest mut(CreateModule(u"NOT Gate"));
    mut.Stream(0, [&](uint32_t t) { return t < ramp.size() ? ramp[t] : 0.3f; });
    mut.Start(ModuleUnderTest::kBlock);
    mut.Run(ModuleUnderTest::kBlock);
    for (size_t t = 0; t < want.size(); ++t) EXPECT_EQ(mut.Output(0)[t], want[t]) << t;
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}, {4, ST_STATIC}, {8, ST_STATIC}}));
}

}  // namespace
