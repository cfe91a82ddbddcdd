// "VCA" in the headless engine: its four response curves against their
// formulas, the samples of each of its four routines, its stream states and
// sleep, and the shared curve tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/LookupTable.h"
#include "engine/UPlug.h"
#include "modules/utility/VcaCurveTables.h"
#include "modules/utility/ug_vca.h"
#include "testkit/ChannelRig.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

// The rate each VCA rig in these tests runs at.
constexpr float kRate = 44100.0f;

// The curves as the Part writes them, in double precision.
double Exponential(double x)
{
    // Shifted and scaled so that x = 0 gives exactly 0 and x = 1 gives 1. At x = 0.5 it is
    // (0.22313 - 0.04979) / 0.95021 = 0.18243, the 5 V entry of the point table below.
    return (std::exp(3 * (x - 1)) - std::exp(-3.0)) / (1 - std::exp(-3.0));
}
double Decibel(double x)
{
    // A straight line in decibels that reaches gain 1 at x = 1. Below 0.1 a quarter sine pulls it
    // down to 0, and since the sine is 1 at x = 0.1 the two parts meet. At x = 0.05 the line gives
    // 0.014216 and the sine 0.70711, together 0.010052.
    const double g = std::pow(10.0, (x - 1) * 35.0 / 9.0 * 0.5);
    return x < 0.1 ? g * std::sin(x * std::numbers::pi / 2 * 10) : g;
}
double OldDecibel(double x)
{
    // The exponent falls by 5 over the full range, and three times as steeply once it is below -4,
    // that is below x = 0.2. At x = 0.05 it is -4.75, which becomes 3 * -0.75 - 4 = -6.25, a gain
    // of 5.62e-7. At x = 0 the formula still gives 1e-7, not 0.
    double e = 5 * (x - 1);
    if (e < -4) e = 3 * (e + 4) - 4;
    return std::pow(10.0, e);
}

TEST(Vca, IsRegisteredWithItsPins)
{
    utility_test::ExpectRegistration({u"VCA", MI_STRUCTURE_VIEW, NAME_VCA, GROUP_MODIFIERS, "ug_vca"});
    PinList pins;
    ug_vca().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Signal", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
        {u"Volume", DR_IN, DT_FSAMPLE, u"8", IO_AUDIO_NONLINEAR},
        {u"Output", DR_OUT, DT_FSAMPLE, u"0", 0},
        {u"Response Curve", DR_IN, DT_ENUM, u"1", 0},
    };
    utility_test::ExpectPins(pins, 0, expected);
    // The list shows the curves in another order than their values: Exponential is 1, Linear 2,
    // Decibel 3 and the old one 0. Tests that index by curve go by the value.
    EXPECT_EQ(std::u16string_view(pins[ug_vca::PN_RESPONSE_CURVE].enum_list),
              u"Exponential=1,Linear,Decibel,Decibel (old)=0");
}

TEST(Vca, TheFourCurvesFollowTheirFormulas)
{
    struct Point {
        double volts;
        double exponential, linear, decibel, old;
    };
    const Point points[] = {
        {10, 1, 1, 1, 1},
        {5, 0.18243, 0.5, 0.10661, 0.0031623},
        {2, 0.043075, 0.2, 0.027826, 1e-4},
        {0.5, Exponential(0.05), 0.05, 0.010052, 5.62e-7},
    };
    // Tolerances are relative, because the gains range from 1 down to 5.62e-7. The old curve gets
    // a wider one since its expected values are rounded to a few digits: 5.62e-7 is already about
    // 6e-4 away from the exact result.
    for (const Point& p : points) {
        const auto x = static_cast<float>(p.volts / 10.0);
        EXPECT_NEAR(ug_vca::CurveGain(ug_vca::kExponential, x), p.exponential, p.exponential * 1e-4) << p.volts;
        EXPECT_NEAR(ug_vca::CurveGain(ug_vca::kLinear, x), p.linear, p.linear * 1e-6) << p.volts;
        EXPECT_NEAR(ug_vca::CurveGain(ug_vca::kDecibel, x), p.decibel, p.decibel * 1e-4) << p.volts;
        EXPECT_NEAR(ug_vca::CurveGain(ug_vca::kDecibelOld, x), p.old, p.old * 2e-3) << p.volts;
    }
    // Indexed by the value of the Response Curve pin, so the old decibel curve comes first.
    double (*const formulas[])(double) = {&OldDecibel, &Exponential, [](double x) { return x; }, &Decibel};
    // The fade multiplies the curve by x * 1000, which reaches 1 at x = 0.001. The input 0.0005 is
    // 5 mV and gets half of what the formula gives: for Linear 0.0005 * 0.5 = 0.00025.
    for (int curve = 0; curve < 4; ++curve) {
        // Below 10 mV a final linear fade to 0; nothing for 0 V, less, or NaN.
        const double faded = formulas[curve](0.0005) * 0.0005 * 1000.0;
        EXPECT_NEAR(ug_vca::CurveGain(static_cast<int16_t>(curve), 0.0005f), faded, std::fabs(faded) * 2e-3) << curve;
        EXPECT_EQ(ug_vca::CurveGain(static_cast<int16_t>(curve), 0.0f), 0.0f);
        EXPECT_EQ(ug_vca::CurveGain(static_cast<int16_t>(curve), -0.4f), 0.0f);
        EXPECT_EQ(ug_vca::CurveGain(static_cast<int16_t>(curve), std::nanf("")), 0.0f);
        // Above 10 V the formula runs on, up to +120 dB.
        EXPECT_NEAR(ug_vca::CurveGain(static_cast<int16_t>(curve), 1.2f), formulas[curve](1.2),
                    formulas[curve](1.2) * 1e-4)
            << curve;
        // An infinite volume must end at the same cap on every curve and not pass infinity on to
        // the samples.
        EXPECT_EQ(ug_vca::CurveGain(static_cast<int16_t>(curve), INFINITY), ug_vca::kMaxGain) << curve;
    }
    EXPECT_NEAR(ug_vca::CurveGain(ug_vca::kLinear, 0.0005f), 0.00025f, 1e-9);
    // A value that names no curve is taken as the default, Exponential.
    EXPECT_EQ(ug_vca::CurveGain(7, 0.5f), ug_vca::CurveGain(ug_vca::kExponential, 0.5f));
}

// A started VCA's tables, and the same tables as another module of the
// plug-in instance gets them.
TEST(Vca, CurveTablesAreSharedWithinTheInstanceAndHoldTheCurves)
{
    ChannelRig rig(new ug_vca(), kRate);
    // A second module in the same rig that has nothing to do with VCAs, used only as another
    // caller of the table getters.
    auto* other = rig.h.Add(new ug_test_probe());
    rig.Record(ug_vca::PN_OUTPUT);
    rig.Start();
    const auto db = GetDbCurveTable(*rig.module);
    // Compares the pointers, not the contents: both modules must get the very same table.
    EXPECT_EQ(GetDbCurveTable(*other), db);  // what Pan and X-Mix will read
    EXPECT_TRUE(db->initialised);
    const auto old = GetOldDbCurveTable(*other);
    const auto exp = GetTruncExpCurveTable(*other);
    for (const auto* t : {db.get(), old.get(), exp.get()}) {
        ASSERT_EQ(t->GetCount(), kVcaCurveEntries);
        // Entry 0 is exactly 0 for all three, even for the old decibel curve, whose formula gives
        // 1e-7 there. A volume of 0 read from the table is therefore silence.
        EXPECT_EQ(t->GetValue(0), 0.0f);
    }
    // Starts at 1 because entry 0 was checked above. The smallest x is 1/512, about 0.00195, which
    // lies above the 10 mV fade, so the bare formulas apply to every entry compared here. The
    // small absolute terms keep the tolerance from becoming too tight near zero.
    for (int i = 1; i < kVcaCurveEntries; ++i) {
        const double x = i / 512.0;
        ASSERT_NEAR(db->GetValue(i), Decibel(x), Decibel(x) * 1e-5 + 1e-20) << i;
        ASSERT_NEAR(exp->GetValue(i), Exponential(x), Exponential(x) * 1e-5 + 1e-12) << i;
        const double o = OldDecibel(x);
        ASSERT_NEAR(old->GetValue(i), o < 1e-20 ? 0.0 : o, o * 1e-5) << i;
    }
}

// A VCA with each input streamed from a host channel or fixed, and a probe
// on its output that logs the stream states it announces.
struct VcaRig {
    // A null text means that the input streams, the signal from host channel 0 and the volume from
    // channel 1; any other text is set as a fixed pin value. Values, connections and recording are
    // all put in place before Start.
    VcaRig(const char16_t* curve, const char16_t* signal, const char16_t* volume) : rig(new ug_vca(), kRate)
    {
        rig.Set(ug_vca::PN_RESPONSE_CURVE, curve);
        if (signal)
            rig.Set(ug_vca::PN_SIGNAL, signal);
        else
            rig.Stream(ug_vca::PN_SIGNAL, 0);
        if (volume)
            rig.Set(ug_vca::PN_VOLUME, volume);
        else
            rig.Stream(ug_vca::PN_VOLUME, 1);
        probe = rig.h.Add(new ug_test_probe());
        rig.h.Connect(rig.module, ug_vca::PN_OUTPUT, probe, ug_test_probe::PN_IN);
        rig.Record(ug_vca::PN_OUTPUT);
        rig.Start();
    }
    // The order in the braces has to match the channel numbers used in the constructor. Both
    // vectors are passed even if an input is fixed, and the signal's length sets how many samples
    // run, so the volume should be as long. The result is the one recorded pin.
    std::vector<float> Run(const std::vector<float>& signal, const std::vector<float>& volume)
    {
        return rig.Run(static_cast<int>(signal.size()), {signal, volume}, {64, 21, 100})[0];
    }
    // The log mixes several kinds of entry; those marked 's' carry the stream state in b. The last
    // one wins, and -1 means that no state was announced.
    int LastState() const
    {
        int s = -1;
        for (const auto& e : probe->log)
            if (e.kind == 's') s = e.b;
        return s;
    }
    ChannelRig rig;
    ug_test_probe* probe = nullptr;
};

std::vector<float> SignalSamples(int n)
{
    std::vector<float> s(static_cast<size_t>(n));
    // Stays within 0.7 on either side of 0, and sample 0 is exactly 0.
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = 0.7f * static_cast<float>(std::sin(i * 0.05));
    return s;
}

// Volume from -2 V to 12 V, with a NaN, exactly 10 V and exactly 0.
std::vector<float> VolumeSamples(int n)
{
    // The three special values are written over the ramp at fixed places, so n has to be above
    // 300.
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = -0.2f + 1.4f * static_cast<float>(i) / n;
    v[100] = std::nanf("");
    v[200] = 1.0f;
    v[300] = 0.0f;
    return v;
}

TEST(Vca, TheModulatedRoutineReadsTheTableUpToTenVoltsAndComputesAbove)
{
    const int n = 4000;
    const auto signal = SignalSamples(n), volume = VolumeSamples(n);
    struct Case {
        const char16_t* curve;
        int16_t value;
        std::shared_ptr<ULookup> (*table)(ug_base&);
    };
    for (const Case c :
         {Case{u"1", ug_vca::kExponential, &GetTruncExpCurveTable}, Case{u"3", ug_vca::kDecibel, &GetDbCurveTable},
          Case{u"0", ug_vca::kDecibelOld, &GetOldDbCurveTable}}) {
        VcaRig v(c.curve, nullptr, nullptr);
        const auto out = v.Run(signal, volume);
        // The getter's shared_ptr is a temporary, so t stays valid through the owners inside v and
        // must not be used after v is gone.
        const float* t = c.table(*v.rig.module)->Data();
        for (int i = 0; i < n; ++i) {
            const float x = volume[static_cast<size_t>(i)];
            float g;
            // Splits at the same place as the routine: exactly 10 V still reads the table,
            // anything above is computed sample by sample. A NaN fails this comparison and the
            // next one, so it ends at entry 0 and gives silence.
            if (x > 1.0f) {
                g = ug_vca::CurveGain(c.value, x);
            } else {
                const float w = x > 0.0f ? x * 512.0f : 0.0f;
                const float k = std::floor(w);
                // Linear interpolation between neighbouring entries. A volume of 0.3 gives w =
                // 153.6, so entry 153 plus 0.6 of the step to entry 154. At exactly 1.0 k is 512
                // and entry 513 is read as well, with weight 0.
                g = t[static_cast<int>(k)] + (w - k) * (t[static_cast<int>(k) + 1] - t[static_cast<int>(k)]);
            }
            // An exact comparison, so the expression above has to keep the same float operations
            // in the same order as the routine.
            ASSERT_EQ(out[static_cast<size_t>(i)], signal[static_cast<size_t>(i)] * g) << i;
        }
        EXPECT_EQ(v.LastState(), ST_RUN);
    }
}

TEST(Vca, TheLinearRoutineMultipliesByTheVolumeHeldAtZero)
{
    const int n = 4000;
    const auto signal = SignalSamples(n), volume = VolumeSamples(n);
    VcaRig v(u"2", nullptr, nullptr);
    const auto out = v.Run(signal, volume);
    for (int i = 0; i < n; ++i) {
        const float x = volume[static_cast<size_t>(i)];
        // Written as x > 0 ? x : 0 so that a NaN volume gives 0, just as a negative one does.
        // There is no upper limit: 12 V amplifies by nearly 1.2.
        ASSERT_EQ(out[static_cast<size_t>(i)], signal[static_cast<size_t>(i)] * (x > 0.0f ? x : 0.0f)) << i;
    }
}

TEST(Vca, TheStaticVolumeRoutineAppliesTheHeldGain)
{
    const int n = 2000;
    const auto signal = SignalSamples(n);
    for (const char16_t* curve : {u"0", u"1", u"2", u"3"}) {
        VcaRig v(curve, nullptr, u"5");
        // The volume vector only fills its channel; the module uses the fixed 5 V.
        const auto out = v.Run(signal, std::vector<float>(n));
        const float g = v.rig.As<ug_vca>()->HeldGain();
        // The curve's digit is turned into its number, and 5 V is 0.5 in sample units.
        EXPECT_EQ(g, ug_vca::CurveGain(static_cast<int16_t>(curve[0] - u'0'), 0.5f));
        for (int i = 0; i < n; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], g * signal[static_cast<size_t>(i)]) << i;
        // Only the volume is static. The signal still streams, so the module has to stay awake.
        EXPECT_FALSE(v.rig.module->IsIdle());
    }
}

TEST(Vca, StaticInputsHoldTheProductAndSleepAfterOneBlock)
{
    struct Case {
        const char* name;
        const char16_t* signal;  // null: streams
        const char16_t* volume;
        float expected;  // null signal: 0 expected throughout
        int state;
    };
    // In the first case 10 V gives gain 1, so 4 V stays 0.4. In the others one input alone forces
    // the product to 0, which makes the output static although the other input goes on streaming.
    const Case cases[] = {
        {"both static", u"4", u"10", 0.4f, ST_STATIC},
        {"volume at 0 while the signal streams", nullptr, u"0", 0.0f, ST_STATIC},
        {"negative volume while the signal streams", nullptr, u"-3", 0.0f, ST_STATIC},
        {"signal at exactly 0 while the volume streams", u"0", nullptr, 0.0f, ST_STATIC},
    };
    for (const Case& c : cases) {
        VcaRig v(u"1", c.signal, c.volume);
        const int n = 1000;
        // Both streams run in every case, even where the module takes a fixed value, so a case
        // that sleeps does so in spite of them.
        const auto out = v.Run(SignalSamples(n), VolumeSamples(n));
        for (float s : out) ASSERT_EQ(s, c.expected) << c.name;
        EXPECT_TRUE(v.rig.module->IsIdle()) << c.name;
        EXPECT_EQ(v.LastState(), c.state) << c.name;
    }
}

TEST(Vca, NonFiniteInputsGiveFiniteOutput)
{
    const int n = 3000;
    std::vector<float> signal = SignalSamples(n), volume = VolumeSamples(n);
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY, 3e38f, -3e38f};
    // The steps 7 and 11 have no common factor, so both kinds of disturbance also meet in one
    // sample, once every 77. The first time is at sample 14, where a signal of -infinity meets a
    // volume of +infinity.
    for (int i = 0; i < n; i += 7) signal[static_cast<size_t>(i)] = odd[(i / 7) % 5];
    for (int i = 3; i < n; i += 11) volume[static_cast<size_t>(i)] = odd[(i / 11) % 5];
    for (const char16_t* curve : {u"0", u"1", u"2", u"3"}) {
        VcaRig v(curve, nullptr, nullptr);
        // Two finite factors can overflow too, such as 3e38 with a gain above 1, so checking the
        // inputs alone would not be enough. The message prints the character code of the curve's
        // digit, 48 for curve 0.
        for (float s : v.Run(signal, volume)) ASSERT_TRUE(std::isfinite(s)) << static_cast<int>(curve[0]);
    }
}

}  // namespace
