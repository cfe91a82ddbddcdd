// The arithmetic and comparison modules where their rules are particular:
// division by zero, pin defaults, rounding edges, the zero rule, the
// comparator's levels, and every type's registration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "modules/utility/ug_comparator.h"
#include "modules/utility/ug_math_base.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr int kBlock = ModuleUnderTest::kBlock;

// How one input is fed: a streaming constant (so the module runs its
// per-sample routine) or a static value.
struct Feed {
    bool streaming;
    float value;
};

void FeedInput(ModuleUnderTest& mut, int input, Feed f)
{
    if (f.streaming)
        mut.Stream(input, [v = f.value](uint32_t) { return v; });
    else
        mut.Hold(input, f.value);
}

// The output of a two-input module after a few blocks.
std::vector<float> RunTwo(const char16_t* id, Feed a, Feed b)
{
    ModuleUnderTest mut(CreateModule(id));
    FeedInput(mut, 0, a);
    FeedInput(mut, 1, b);
    mut.Start(3 * kBlock);
    mut.Run(3 * kBlock);
    return mut.Output(0);
}

TEST(Divide, AZeroDivisorGivesZeroVoltsInEveryRoutine)
{
    // 0 V, -0 V and a subnormal divisor, each streaming or static, under
    // dividends that are positive, zero and negative: never Inf or NaN.
    for (float divisor : {0.0f, -0.0f, 1.0e-40f}) {
        for (float dividend : {0.5f, 0.0f, -0.3f}) {
            for (bool a_streams : {true, false}) {
                for (bool b_streams : {true, false}) {
                    const std::vector<float> out = RunTwo(u"Divide", {a_streams, dividend}, {b_streams, divisor});
                    for (float x : out)
                        ASSERT_EQ(x, 0.0f) << dividend << " / " << divisor << " streaming " << a_streams << b_streams;
                }
            }
        }
    }
}

TEST(Divide, VoltsDivideByVolts)
{
    // 8 V / 8 V = 1 V and 3 V / -2 V = -1.5 V in every routine.
    for (bool a_streams : {true, false}) {
        for (bool b_streams : {true, false}) {
            EXPECT_FLOAT_EQ(RunTwo(u"Divide", {a_streams, 0.8f}, {b_streams, 0.8f}).back(), 0.1f);
            EXPECT_FLOAT_EQ(RunTwo(u"Divide", {a_streams, 0.3f}, {b_streams, -0.2f}).back(), -0.15f);
        }
    }
}

TEST(MathModules, EveryInputAtItsDefault)
{
    // Divide 1 V, Multiply 64 V, Subtract 0 V, the multiplier 6.4 V,
    // Quantiser 0 V, Clipper 0 V, Comparator -5 V (equal inputs), Sample and
    // Hold 8 V.
    const std::vector<std::pair<const char16_t*, float>> defaults = {
        {u"Divide", 0.1f},          {u"Multiply", 6.4f},    {u"Subtract", 0.0f},
        {u"Ring Modulator", 0.64f}, {u"Level Adj", 0.64f},  {u"Quantiser", 0.0f},
        {u"Clipper", 0.0f},         {u"Comparator", -0.5f}, {u"Sample and Hold", 0.8f}};
    for (const auto& [id, want] : defaults) {
        ModuleUnderTest mut(CreateModule(id));
        PinList pins;
        mut.module->ListPins(pins);
        for (int k = 0; k < mut.Inputs(); ++k) {
            const std::u16string_view text(pins[static_cast<size_t>(mut.InputPin(k))].default_text);
            mut.Hold(k, std::stof(std::string(text.begin(), text.end())) * 0.1f);
        }
        mut.Start(3 * kBlock);
        mut.Run(3 * kBlock);
        EXPECT_FLOAT_EQ(mut.Output(0).back(), want) << CString(id).ToUtf8();
        EXPECT_TRUE(mut.Asleep().back()) << CString(id).ToUtf8();
    }
}

TEST(MathModules, VoltScaling)
{
    // 5 V by 2 V: "Level Adj" 1 V, "Multiply" 10 V.
    EXPECT_FLOAT_EQ(RunTwo(u"Level Adj", {false, 0.5f}, {false, 0.2f}).back(), 0.1f);
    EXPECT_FLOAT_EQ(RunTwo(u"Multiply", {false, 0.5f}, {false, 0.2f}).back(), 1.0f);
}

TEST(MathModules, QuantiserRoundsToTheNearestStepHalvesUp)
{
    struct Case {
        float volts, step, want;
    };
    // Steps of 0 V or below, or NaN, act as 1e-9 (units of 10 V).
    const Case cases[] = {{2.4f, 1.0f, 2.0f}, {2.5f, 1.0f, 3.0f},   {-2.5f, 1.0f, -2.0f},  {0.7f, 0.5f, 0.5f},
                          {0.8f, 0.5f, 1.0f}, {1.23f, 0.0f, 1.23f}, {1.23f, -1.0f, 1.23f}, {1.23f, NAN, 1.23f}};
    for (const Case& c : cases) {
        for (bool streams : {true, false}) {
            const float out = RunTwo(u"Quantiser", {streams, c.volts * 0.1f}, {false, c.step * 0.1f}).back();
            EXPECT_NEAR(out, c.want * 0.1f, 1e-7f) << c.volts << " V by " << c.step << " V";
        }
    }
}

TEST(MathModules, CeilAndFloorForgiveTinyErrors)
{
    struct Case {
        const char16_t* id;
        float volts, want;
    };
    const Case cases[] = {{u"Ceil", 2.0000001f, 2.0f},  {u"Ceil", 2.1f, 3.0f},  {u"Ceil", -2.5f, -2.0f},
                          {u"Floor", 2.9999999f, 3.0f}, {u"Floor", 2.9f, 2.0f}, {u"Floor", -2.5f, -3.0f}};
    for (const Case& c : cases) {
        ModuleUnderTest mut(CreateModule(c.id));
        mut.Hold(0, c.volts * 0.1f);
        mut.Start(kBlock);
        mut.Run(kBlock);
        EXPECT_FLOAT_EQ(mut.Output(0).back(), c.want * 0.1f) << CString(c.id).ToUtf8() << " " << c.volts;
    }
}

TEST(MathModules, AConstantZeroMakesAProductStatic)
{
    // Multiply with input 2 static at 0 V while input 1 streams: 0 V,
    // announced ST_STATIC, asleep after a block. Subtract has no such rule.
    for (const auto& [id, zero_rule] : {std::pair{u"Multiply", true}, std::pair{u"Subtract", false}}) {
        ModuleUnderTest mut(CreateModule(id));
        mut.Stream(0, [](uint32_t t) { return 0.01f * static_cast<float>(t % 13); });
        mut.Hold(1, 0.0f);
        mut.Start(4 * kBlock);
        mut.Run(4 * kBlock);
        EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, zero_rule ? ST_STATIC : ST_RUN}}))
            << CString(id).ToUtf8();
        EXPECT_EQ(mut.Asleep().back(), zero_rule) << CString(id).ToUtf8();
        if (zero_rule) {
            for (float x : mut.Output(0)) ASSERT_EQ(x, 0.0f);
        }
    }
}

TEST(Comparator, ANewLevelWhileTheInputsRestIsWrittenAndAnnounced)
{
    // A > B, both static: 5 V; "Hi Out Val" 2 from sample 100 gives 2 V
    // there, announced there.
    ModuleUnderTest mut(CreateModule(u"Comparator"));
    mut.Set(ug_comparator::PN_HI_OUT_VAL, u"5");
    mut.Set(ug_comparator::PN_LO_OUT_VAL, u"-5");
    mut.Hold(0, 0.8001f);
    mut.Hold(1, 0.8f);
    mut.Start(4 * kBlock);
    mut.Run(kBlock);
    mut.Send(100, ug_comparator::PN_HI_OUT_VAL, 2.0);
    mut.Run(3 * kBlock);
    EXPECT_FLOAT_EQ(mut.Output(0)[99], 0.5f);
    EXPECT_FLOAT_EQ(mut.Output(0)[100], 0.2f);
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}, {100, ST_STATIC}}));
    EXPECT_TRUE(mut.Asleep().back());
}

TEST(MathModules, RegisteredAtTheirPlaces)
{
    using utility_test::ExpectRegistration;
    const utility_test::Registration kTypes[] = {
        {u"Clipper", 0x100, 419, 317, "ug_clipper"},
        {u"Comparator", 0x100, 498, 303, "ug_comparator"},
        {u"Rectifier", 0x100, 451, 303, "ug_rectifier"},
        {u"AND Gate", 0x100, 452, 325, "ug_logic_AND"},
        {u"NAND Gate", 0x100, 455, 325, "ug_logic_NAND"},
        {u"NOR Gate", 0x100, 357, 325, "ug_logic_NOR"},
        {u"OR Gate", 0x100, 453, 325, "ug_logic_OR"},
        {u"XOR Gate", 0x100, 454, 325, "ug_logic_XOR"},
        {u"NOT Gate", 0x100, 456, 325, "ug_logic_not"},
        {u"Divide", 0x100, 507, 312, "ug_math_div"},
        {u"Multiply", 0x100, 506, 312, "ug_math_mult"},
        {u"Subtract", 0x100, 508, 312, "ug_math_sub"},
        {u"Ring Modulator", 0x100, 461, 317, "ug_multiplier"},
        {u"Level Adj", 0x100, 411, 303, "ug_multiplier"},
        {u"Quantiser", 0x100, 503, 303, "ug_quantiser"},
        {u"Ceil", 0x100, 512, 312, "ug_math_ceil"},
        {u"Floor", 0x100, 511, 312, "ug_math_floor"},
        {u"Monostable", 0x100, 489, 325, "ug_monostable"},
        {u"Sample and Hold", 0x100, 465, 303, "ug_sample_hold"},
        {u"random", 0x100, 148, 324, "ug_random"},
        {u"Switch (1->Many)", 0x100, 438, 239, "ug_switch"},
        {u"Switch (Many->1)", 0x100, 439, 239, "ug_switch2"},
        {u"Binary Counter", 0x100, 482, 325, "ug_logic_Bin_Count"},
        {u"Step Counter", 0x100, 493, 32829, "ug_logic_counter"},
        {u"Step Counter2", 0x100, 525, 325, "ug_logic_counter2"},
        {u"Decade Counter", 0x100, 483, 32829, "ug_logic_decade"},
        {u"Shift Register", 0x100, 485, 325, "ug_logic_shift"},
        {u"Inverter", 0x100, 426, 144, "ug_inverter"},
        {u"Denormal Detector", 0x100, 505, 324, "ug_denormal_detect"},
        {u"Denormal Cleaner", 0x100, 504, 324, "ug_denormal_stop"},
        {u"Thrasher", 0x100, 422, 32829, "UThrasher"},
    };
    for (const auto& r : kTypes) {
        SCOPED_TRACE(CString(r.id).ToUtf8());
        ExpectRegistration(r);
    }
}

}  // namespace
