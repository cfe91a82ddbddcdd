// "Pan" and "X-Mix": the three fade laws against their formulas, the volume
// law on the VCA's own "db Curve" table, and the zero rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/LookupTableRegistry.h"
#include "modules/utility/VcaCurveTables.h"
#include "modules/utility/ug_pan.h"
#include "modules/utility/ug_vca.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr int kBlock = ModuleUnderTest::kBlock;
constexpr float kHalfPi = 1.5707963267948966f;

// Pan swept from -6 V to 6 V over the run.
float Sweep(uint32_t t)
{
    return -0.6f + 1.2f * static_cast<float>(t) / (8.0f * kBlock);
}

float Position(float pan)
{
    return std::clamp(0.5f - pan, 0.0f, 1.0f);
}

struct Law {
    int16_t value;
    const char16_t* text;
    double (*gain)(double t);  // the law's formula
};

const Law kLaws[] = {
    {ug_pan::kEqualIntensity, u"0", [](double t) { return t; }},
    {ug_pan::kEqualPower, u"1", [](double t) { return std::sqrt(t); }},
    {ug_pan::kSqrRoot, u"2", [](double t) { return std::sin(t * kHalfPi); }},
};

TEST(Pan, EachFadeLawFollowsItsFormula)
{
    // Input and Volume at 10 V: the outputs are the gains themselves. The
    // square-root curve is read by linear interpolation, so it strays most
    // near 0.
    for (const Law& law : kLaws) {
        ModuleUnderTest mut(new ug_pan());
        mut.Set(ug_pan::PN_FADE_LAW, law.text);
        mut.Hold(0, 1.0f);
        mut.Stream(1, &Sweep);
        mut.Hold(2, 1.0f);
        mut.Start(8 * kBlock);
        mut.Run(8 * kBlock);
        for (uint32_t i = 0; i < 8 * kBlock; ++i) {
            const double t = Position(Sweep(i));
            for (const auto& [out, position] : {std::pair{0, t}, std::pair{1, 1.0 - t}}) {
                const double tolerance = position < 0.05 ? 1.2e-2 : 1e-4;
                ASSERT_NEAR(mut.Output(out)[i], law.gain(position), tolerance) << "law " << law.value << " at " << i;
            }
        }
        // Beyond +-5 V the position saturates: all left, then all right.
        EXPECT_EQ(mut.Output(0)[0], 1.0f);
        EXPECT_EQ(mut.Output(1)[0], 0.0f);
        EXPECT_EQ(mut.Output(0).back(), 0.0f);
        EXPECT_EQ(mut.Output(1).back(), 1.0f);
    }
}

TEST(Pan, CentredGains)
{
    // 0 V: 0.5 each side under law 0, about 0.7071 under the other two.
    for (const auto& [law, want] :
         {std::pair{u"0", 0.5f}, std::pair{u"1", 0.70710677f}, std::pair{u"2", 0.70710677f}}) {
        ModuleUnderTest mut(new ug_pan());
        mut.Set(ug_pan::PN_FADE_LAW, law);
        mut.Hold(0, 1.0f);
        mut.Hold(1, 0.0f);
        mut.Hold(2, 1.0f);
        mut.Start(kBlock);
        mut.Run(kBlock);
        EXPECT_NEAR(mut.Output(0)[0], want, 2e-6f);
        EXPECT_NEAR(mut.Output(1)[0], want, 2e-6f);
    }
}

TEST(Pan, VolumeFollowsTheVcaDecibelLaw)
{
    // 10 V is unity, 11 V about +3.89 dB, 5 V the decibel table's -19.44 dB.
    struct Case {
        float volume, db;
    };
    for (const Case& c : {Case{1.0f, 0.0f}, Case{1.1f, 3.8889f}, Case{0.5f, -19.444f}}) {
        ModuleUnderTest mut(new ug_pan());
        mut.Set(ug_pan::PN_FADE_LAW, u"0");
        mut.Hold(0, 0.5f);
        mut.Hold(1, 0.0f);
        mut.Hold(2, c.volume);
        mut.Start(kBlock);
        mut.Run(kBlock);
        EXPECT_NEAR(20.0 * std::log10(mut.Output(0)[0] / 0.25), c.db, 2e-3) << c.volume;
    }
}

TEST(Pan, AConstantZeroVolumeOrInputSilencesWhileTheRestStreams)
{
    // Volume static at 0 V (or Input static at 0 V) with Pan streaming: both
    // outputs are 0, announced ST_STATIC, and the module sleeps.
    for (int zero : {0, 2}) {
        ModuleUnderTest mut(new ug_pan());
        mut.Stream(0, [](uint32_t t) { return 0.3f + 0.001f * static_cast<float>(t % 50); });
        mut.Stream(1, &Sweep);
        mut.Stream(2, [](uint32_t t) { return 0.5f + 0.001f * static_cast<float>(t % 30); });
        mut.Hold(zero, 0.0f);
        mut.Start(4 * kBlock);
        mut.Run(4 * kBlock);
        for (int out : {0, 1}) {
            for (float x : mut.Output(out)) ASSERT_EQ(x, 0.0f) << zero;
            EXPECT_EQ(mut.States(out), (std::vector<Announcement>{{0, ST_STATIC}})) << zero;
        }
        EXPECT_TRUE(mut.Asleep().back()) << zero;
    }
}

TEST(Pan, ReadsTheVcasDecibelTableAndBuildsItsCurvesOnce)
{
    // Two pans and a VCA in one engine: one "db Curve" for all, filled by
    // the VCA's law, and each pan curve once.
    EngineHarness h;
    auto* a = h.Add(new ug_pan());
    auto* b = h.Add(new ug_pan());
    auto* vca = h.Add(new ug_vca());
    for (ug_base* m : std::initializer_list<ug_base*>{a, b, vca})
        for (int pin = 0; pin < m->GetPlugCount(); ++pin)
            if (!m->GetPlug(pin)->IsOutput() && m->GetPlug(pin)->datatype == DT_FSAMPLE) h.SetValue(m, pin, u"0");
    h.Start();
    LookupTableRegistry& tables = h.Host().GetLookupTables();
    EXPECT_EQ(tables.TableCount(), 5);  // the two pan curves and the VCA's three
    EXPECT_EQ(a->DecibelTable(), tables.FindOrCreate(CString(kDbCurveName), -1, kVcaCurveEntries).get());
    EXPECT_EQ(a->DecibelTable(), b->DecibelTable());
    EXPECT_EQ(a->FadeCurve(), b->FadeCurve());
    EXPECT_EQ(a->FadeCurve(), tables.FindOrCreate(CString(kEqualPowerCurveName), -1, kVcaCurveEntries).get());
    for (int i = 1; i < kVcaCurveEntries; i += 37)
        EXPECT_EQ(a->DecibelTable()->GetValue(i), VcaDecibelCurve(static_cast<float>(i / 512.0))) << i;
}

TEST(XMix, MixesTheTwoInputsByTheLaw)
{
    // Mix 0 V: law 0 gives (A + B) / 2, law 1 about 0.7071 (A + B); +5 V
    // passes A and -5 V passes B.
    struct Case {
        const char16_t* law;
        float mix, want;
    };
    const float a = 0.4f, b = -0.1f;
    for (const Case& c : {Case{u"0", 0.0f, (a + b) / 2}, Case{u"1", 0.0f, 0.70710677f * (a + b)}, Case{u"1", 0.5f, a},
                          Case{u"1", -0.5f, b}, Case{u"2", 0.7f, a}}) {
        ModuleUnderTest mut(new ug_cross_fade());
        mut.Set(ug_cross_fade::PN_FADE_LAW, c.law);
        mut.Hold(0, a);
        mut.Hold(1, b);
        mut.Hold(2, c.mix);
        mut.Start(2 * kBlock);
        mut.Run(2 * kBlock);
        EXPECT_NEAR(mut.Output(0).back(), c.want, 1e-6f);
        EXPECT_TRUE(mut.Asleep().back());
    }
}

TEST(XMix, ChangingTheLawWhileMixStreamsSwitchesAtThatSample)
{
    // Law 0 until sample 100, then law 1 (the square-root curve); the output
    // streams all along while Mix does.
    ModuleUnderTest mut(new ug_cross_fade());
    mut.Set(ug_cross_fade::PN_FADE_LAW, u"0");
    mut.Hold(0, 1.0f);
    mut.Hold(1, 0.0f);
    mut.Stream(2, [](uint32_t) { return 0.25f; });
    mut.Start(4 * kBlock);
    mut.Run(kBlock);
    mut.Send<int32_t>(100, ug_cross_fade::PN_FADE_LAW, ug_pan::kEqualPower);
    mut.Run(3 * kBlock);
    // Mix 2.5 V: position 0.25, so A takes 0.75 linearly, sqrt(0.75) after.
    EXPECT_EQ(mut.Output(0)[99], 0.75f);
    EXPECT_NEAR(mut.Output(0)[100], std::sqrt(0.75f), 1e-5f);
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_RUN}}));
}

}  // namespace
