// The wave shapers: the eleven-point curve against the values its segment
// rule gives, formula curves against the formula evaluated in double
// precision at every table entry, the curve text under any locale, and the
// shared table, the static output and the input edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "modules/utility/WaveShapeCurve.h"
#include "modules/utility/WaveShapeText.h"
#include "modules/utility/ug_wave_shaper.h"
#include "testkit/LocaleTest.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr int kBlock = ModuleUnderTest::kBlock;

// The panel's text as it arrives on "shape" (after Start).
void SendShape(ug_base* module, uint32_t time, std::u16string_view text)
{
    // The length is given in bytes, two for each UTF-16 unit, and leaves out a terminating zero.
    module->QueuePinEvent(time, ug_wave_shaper::PN_SHAPE, DT_TEXT, text.data(), static_cast<int>(text.size() * 2));
}

// Runs a shaper over `inputs` (volts), one per sample, and gives the output
// in volts.
std::vector<float> Shape(const char16_t* id, const std::u16string& shape, const std::vector<float>& inputs)
{
    ModuleUnderTest mut(CreateModule(id));
    // Volts become sample values by a factor of 0.1. After the last input the stream goes on with
    // zeros to fill up the block.
    mut.Stream(0, [&inputs](uint32_t t) { return t < inputs.size() ? inputs[t] * 0.1f : 0.0f; });
    // Always whole blocks, and one more than the division gives, so a partly filled last block is
    // run to its end. An input count that is an exact multiple of the block length costs one extra
    // block.
    const int frames = static_cast<int>((inputs.size() / kBlock + 1) * kBlock);
    mut.Start(static_cast<size_t>(frames));
    // The text goes in after Start but with time 0, so the curve is in force from the first
    // sample.
    SendShape(mut.module, 0, shape);
    mut.Run(frames);
    std::vector<float> volts;
    for (size_t i = 0; i < inputs.size(); ++i) volts.push_back(mut.Output(0)[i] * 10.0f);
    return volts;
}

TEST(WaveShaper, DefaultCurveFollowsTheSegmentRule)
{
    struct Point {
        float in, out;
    };
    // Whole volts up to 4 come out unchanged, half volts a little lower. The last segment ends at
    // 4.98462 and not at 5, so 4.5 V gives 4 + 0.98462 / 2 = 4.49231. Inputs beyond 5 V either way
    // hold the value at that end.
    const Point kPoints[] = {{0.0f, 0.0f},     {1.0f, 1.0f},     {4.0f, 4.0f},     {-2.5f, -2.50388f}, {2.5f, 2.49612f},
                             {4.5f, 4.49231f}, {5.0f, 4.98462f}, {7.0f, 4.98462f}, {-5.0f, -5.0f},     {-7.0f, -5.0f}};
    std::vector<float> in;
    for (const Point& p : kPoints) in.push_back(p.in);
    const std::vector<float> out = Shape(u"WaveShaper", ug_wave_shaper::kDefaultShape, in);
    for (size_t i = 0; i < std::size(kPoints); ++i) EXPECT_NEAR(out[i], kPoints[i].out, 2e-4) << kPoints[i].in;
}

TEST(WaveShaper, NanAndInfiniteInputsReadTheTableEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN has no place on the curve. With either sign it reads the first entry, the same as -5
    // V, while the infinities go to the end on their own side.
    const std::vector<float> out = Shape(u"WaveShaper", ug_wave_shaper::kDefaultShape, {nan, -nan, inf, -inf});
    EXPECT_FLOAT_EQ(out[0], -5.0f);
    EXPECT_FLOAT_EQ(out[1], -5.0f);
    EXPECT_NEAR(out[2], 4.98462f, 2e-4);
    EXPECT_FLOAT_EQ(out[3], -5.0f);
}

TEST(WaveShaper, MissingPairsLeaveTheirPointsAtTheGridOrigin)
{
    WaveShapePoints points{};
    // The text is in volts, the points are on a grid of 0 to 100 with y running downwards: x = (v
    // + 5) * 10 and y = (5 - v) * 10. So (-5,5) is the corner 0,0 and (5,-5) the corner 100,100.
    ParseWaveShapePoints(u"(-5,5)(5,-5)", points);
    EXPECT_EQ(points[0], (WaveShapePoint{0.0f, 0.0f}));
    EXPECT_EQ(points[1], (WaveShapePoint{100.0f, 100.0f}));
    for (size_t k = 2; k < points.size(); ++k) EXPECT_EQ(points[k], (WaveShapePoint{})) << k;
    // Garbage, empty numbers and overflow read as 0; the text never throws.
    WaveShapePoints odd{};
    // A number that reads as 0 V lands in the middle of the grid at 50,50. That differs from a
    // missing pair, whose point stays at 0,0.
    ParseWaveShapePoints(u"(abc,)(1e99,-)((,,)", odd);
    EXPECT_EQ(odd[0], (WaveShapePoint{50.0f, 50.0f}));
    EXPECT_EQ(odd[1], (WaveShapePoint{50.0f, 50.0f}));
}

class WaveShapeTextLocale : public LocaleTest {};

// Runs once for each locale of the suite. In a locale with a decimal comma, reading or writing
// through the C library's settings would break both the numbers and the commas that separate them.
TEST_P(WaveShapeTextLocale, PointsReadAndWriteWithAPoint)
{
    WaveShapePoints points{};
    ParseWaveShapePoints(ug_wave_shaper::kDefaultShape, points);
    // Parsing and formatting again must give the default text back character for character.
    EXPECT_EQ(FormatWaveShapePoints(points), std::u16string(ug_wave_shaper::kDefaultShape));
    // By the grid rule -2.5 V becomes (-2.5 + 5) * 10 = 25 and 1.25 V becomes (5 - 1.25) * 10 =
    // 37.5. A parser that stopped at the point would give 30 and 40.
    ParseWaveShapePoints(u"(-2.5,1.25)", points);
    EXPECT_FLOAT_EQ(points[0].x, 25.0f);
    EXPECT_FLOAT_EQ(points[0].y, 37.5f);
    EXPECT_FLOAT_EQ(EvaluateWaveShapeFormula(u"x*1.5", 2.0), 3.0f);
}

VN_INSTANTIATE_LOCALE_TESTS(WaveShapeTextLocale);

// The table a formula gives, worked out here in double precision: 0 where
// the formula fails at that input.
std::vector<float> ReferenceTable(const std::function<double(double, bool&)>& f)
{
    std::vector<float> t(kShapeTableEntries, 0.0f);
    for (int i = 0; i <= kShapeLastEntry; ++i) {
        // Entry 0 stands for -5 V, entry 256 for 0 V and entry 512 for +5 V. The input is rounded
        // to float before the formula sees it.
        const auto x = static_cast<float>((i * (1.0 / 512) - 0.5) * 10.0);
        bool ok = true;
        const double y = f(x, ok);
        // Beyond the float range counts as a failure too.
        const float entry = 0.1f * static_cast<float>(y);
        // One failing entry does not spoil the others. 1/x is 0 only at entry 256, sqrt(x) only on
        // the negative half where it gives NaN, and exp(x*200) from roughly 0.44 V upwards, where
        // it leaves the float range.
        t[static_cast<size_t>(i)] = ok && std::isfinite(entry) ? entry : 0.0f;
    }
    return t;
}

float Interpolate(const std::vector<float>& t, float volts)
{
    // Maps volts to a table position: 0.013 V gives 256.67, so the result lies two thirds of the
    // way from entry 256 to entry 257.
    const float p = (volts * 0.1f + 0.5f) * 512.0f;
    // Written as a negated comparison so that a NaN is caught together with inputs below -5 V.
    if (!(p >= 0.0f)) return t[0];
    // From +5 V on the last entry is returned directly, which also keeps t[i + 1] within the table
    // below.
    if (p >= 512.0f) return t[512];
    const auto i = static_cast<size_t>(std::floor(p));
    const float f = p - std::floor(p);
    return t[i] + f * (t[i + 1] - t[i]);
}

struct FormulaCase {
    // Both the text given to the module and the expected result, which the function computes
    // independently; it clears its flag where the module's evaluation should count as failed.
    const char16_t* formula;
    std::function<double(double, bool&)> f;
};

// A missing closing bracket, as in 5*sin(x, and surplus text after a complete formula, as in
// sin(x))*, still give the curve. A missing operand, as in x +* 2, and an empty text fail at every
// entry and give a table of zeros.
const FormulaCase kFormulas[] = {
    {u"5 * sin(x/PI)", [](double x, bool&) { return 5.0 * std::sin(x / 3.141592653589793); }},
    {u"sin(x)", [](double x, bool&) { return std::sin(x); }},
    {u"5*tanh(2*x)", [](double x, bool&) { return 5.0 * std::tanh(2.0 * x); }},
    {u"min(max(x,-2),2)", [](double x, bool&) { return std::min(std::max(x, -2.0), 2.0); }},
    {u"x^3/25 - x", [](double x, bool&) { return std::pow(x, 3.0) / 25.0 - x; }},
    {u"0.5*x*x - 2", [](double x, bool&) { return 0.5 * x * x - 2.0; }},
    {u"1/x",
     [](double x, bool& ok) {
         // Zero volts is an exact table entry, so the division by zero really occurs there.
         ok = x != 0.0;
         return 1.0 / x;
     }},
    {u"1/(x-x)",
     [](double, bool& ok) {
         ok = false;
         return 0.0;
     }},
    {u"5*sin(x", [](double x, bool&) { return 5.0 * std::sin(x); }},
    {u"sin(x))*", [](double x, bool&) { return std::sin(x); }},
    {u"x +* 2", [](double, bool& ok) { return ok = false, 0.0; }},
    {u"", [](double, bool& ok) { return ok = false, 0.0; }},
    {u"sqrt(x)", [](double x, bool&) { return std::sqrt(x); }},
    {u"exp(x*200)", [](double x, bool&) { return std::exp(x * 200.0); }},
};

TEST(WaveShaper2, FormulaCurvesAreTheFormulaAtEveryEntry)
{
    std::vector<float> in;
    // From -6 V to 6 V, so both ends are passed by a volt. Most of these inputs fall between table
    // entries and test the interpolation too.
    for (int i = -60; i <= 60; ++i) in.push_back(static_cast<float>(i) * 0.1f);
    // Lies between the entry at 0 V and the next one, where 1/x goes from its failed 0 to its
    // largest value.
    in.push_back(0.013f);
    in.push_back(-4.9999f);
    for (const FormulaCase& c : kFormulas) {
        const std::vector<float> table = ReferenceTable(c.f);
        const std::vector<float> out = Shape(u"WaveShaper2", c.formula, in);
        for (size_t i = 0; i < in.size(); ++i) {
            const float expected = 10.0f * Interpolate(table, in[i]);
            // The tolerance is absolute up to 1 V and relative above, since exp(x*200) reaches
            // huge values. The formula is narrowed character by character for the message, which
            // works because these texts are plain ASCII.
            EXPECT_NEAR(out[i], expected, 1e-5f * std::max(1.0f, std::fabs(expected)))
                << std::string(c.formula, c.formula + std::char_traits<char16_t>::length(c.formula)) << " at " << in[i];
        }
    }
}

TEST(WaveShaper2, DefaultFormulaAndASyntaxErrorGiveTheirTransfer)
{
    // 5 * sin(5 / PI) is 5 * sin(1.59155) = 4.9989, just past the top of the sine.
    const std::vector<float> out = Shape(u"WaveShaper2", ug_wave_shaper2::kDefaultFormula, {5.0f, 0.0f});
    EXPECT_NEAR(out[0], 4.9989f, 1e-3);
    EXPECT_EQ(out[1], 0.0f);
    // The text ends where an operand is due, so it fails as a whole and the output is 0 for every
    // input.
    const std::vector<float> bad = Shape(u"WaveShaper2", u"5 * sin(x/", {-5.0f, -1.0f, 0.0f, 3.0f, 5.0f});
    for (float v : bad) EXPECT_EQ(v, 0.0f);
}

TEST(WaveShaper, ANewShapeOnAStaticInputIsAnnouncedAndHeld)
{
    ModuleUnderTest mut(CreateModule(u"WaveShaper"));
    // 0.25 is 2.5 V, which the default curve turns into 2.49612 V as in the point table above.
    mut.Hold(0, 0.25f);
    mut.Start(8 * kBlock);
    SendShape(mut.module, 0, ug_wave_shaper::kDefaultShape);
    mut.Run(4 * kBlock);
    EXPECT_NEAR(mut.Output(0).back() * 10.0f, 2.49612f, 2e-4);
    // The module has to be asleep before the new shape arrives, or the test would not show that
    // the event wakes it.
    EXPECT_TRUE(mut.Asleep().back());
    // Every point at +2 V.
    const std::u16string text = u"(-5,2)(-4,2)(-3,2)(-2,2)(-1,2)(0,2)(1,2)(2,2)(3,2)(4,2)(5,2)";
    // Five samples into a block, so the new value has to appear at the event's own sample and not
    // at the block's start.
    const uint32_t at = 4 * kBlock + 5;
    SendShape(mut.module, at, text);
    mut.Run(4 * kBlock);
    // The input never changes here; the announcement comes from the new curve alone. Without it
    // the modules after this one would not learn that the held value is now 2 V.
    EXPECT_EQ(mut.States(0).back(), (Announcement{at, ST_STATIC}));
    EXPECT_FLOAT_EQ(mut.Output(0)[at] * 10.0f, 2.0f);
    EXPECT_TRUE(mut.Asleep().back());
}

TEST(WaveShaper, EachModuleHasATableOfItsOwn)
{
    ModuleUnderTest a(CreateModule(u"WaveShaper"));
    // Added to the harness of a, so both modules live in the same engine and the one Run below
    // drives them together.
    auto* b = static_cast<ug_wave_shaper*>(a.h.Add(CreateModule(u"WaveShaper2")));
    a.Start(kBlock);
    SendShape(a.module, 0, ug_wave_shaper::kDefaultShape);
    SendShape(b, 0, u"x");
    a.Run(kBlock);
    const auto* first = static_cast<ug_wave_shaper*>(a.module);
    // Both tables must exist first: two null pointers would otherwise be compared.
    ASSERT_TRUE(first->Table() && b->Table());
    EXPECT_NE(first->Table(), b->Table());
    EXPECT_NE(first->Curve(), b->Curve());
}

TEST(WaveShaper, RegisteredWithTheirPins)
{
    utility_test::ExpectRegistration({u"WaveShaper", 0x180, 447, 32829, "ug_wave_shaper"});
    utility_test::ExpectRegistration({u"WaveShaper2", 0x180, 476, 303, "ug_wave_shaper2"});
    PinList pins;
    // A temporary module is enough, as the pin list does not need a running engine.
    ug_wave_shaper2().ListPins(pins);
    // The shape pin is listed as an output, although its text also arrives on it as an event,
    // which is how SendShape uses it. Its default is the formula that the default-transfer test
    // runs.
    const utility_test::PinShape expected[] = {
        {u"Signal In", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        {u"Signal Out", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Ignore Program Change", DR_IN, DT_BOOL, u"0", IO_MINIMISED | IO_PRIVATE},
        {u"shape", DR_OUT, DT_TEXT, u"5 * sin(x/PI)", IO_PRIVATE | IO_UI_COMMUNICATION | IO_DSP_AND_UI},
    };
    utility_test::ExpectPins(pins, 0, expected);
}

}  // namespace
