// "ADSR" and "8 Stage Env" in the headless engine, sample by sample against
// ramps computed from the envelope's formulas: a ramp of rate v takes
// max(1, trunc(distance / step)) samples with step = 1 / (T x rate),
// T = 2^((1200 V - 8000) / 1200) s, its output growing by the step each
// sample and its last sample landing on the target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "modules/generators/ug_8_stage.h"
#include "modules/generators/ug_adsr.h"
#include "testkit/ChannelRig.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using vn::testkit::ChannelRig;

constexpr float kRate = 44100.0f;

// to_string writes six decimals in plain ASCII, so widening char by char is enough: 1.5 becomes
// "1.500000".
std::u16string Volts(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// The step per sample of a rate input (units of 10 V).
float Step(float rate)
{
    // At rate 0.5, or 5 V, the exponent is -2000 / 1200, giving 0.315 s and a step of about 1 /
    // 13890. Time is rounded to float before the division, and that rounding matters because
    // ExpectSamples compares for equality.
    const double volts = 10.0 * static_cast<double>(rate);
    const auto seconds = static_cast<float>(std::exp2((1200.0 * volts - 8000.0) / 1200.0));
    return 1.0f / (seconds * kRate);
}

// The expected output, built ramp by ramp (overall level 10 V).
struct Expected {
    // The index is the sample number, so the present size tells how far the expected course has
    // been built.
    std::vector<float> out;
    // The level where the last ramp ended or was stopped; the next ramp starts from it.
    float level = 0.0f;
    // Holds the level until sample `until`.
    void HoldUntil(int until)
    {
        while (static_cast<int>(out.size()) < until) out.push_back(level);
    }
    // Ramps toward the target from the present level at the rate, stopping
    // early at sample `stop` (a gate change); returns when it ended.
    void Ramp(float target, float rate, int stop = 1 << 30)
    {
        // From 1.0 to 0.6 at rate 0.2 a full-scale ramp would take 1736.3 samples, so this one
        // takes 0.4 of that, 694.5, cut to 694.
        const float magnitude = Step(rate);
        const float step = target - level < 0.0f ? -magnitude : magnitude;
        const float q = (target - level) / step;
        // A ramp with no distance to cover still takes one sample. The finite check comes first
        // because converting a non-finite float to int is undefined.
        const int samples = std::max(1, std::isfinite(q) ? static_cast<int>(q) : 0);
        float value = level;
        for (int k = 0; k < samples; ++k) {
            // Leaving here keeps the level reached so far, which is what lets a release or a
            // retrigger go on from the middle of a ramp. Only a ramp that runs to its end is set
            // to the target.
            if (static_cast<int>(out.size()) >= stop) return;
            value += step;
            level += step;
            // The last sample is the target itself, not the sum, which takes up the fraction lost
            // in the count and the rounding of the additions.
            out.push_back(k == samples - 1 ? target : value);
        }
        level = target;
    }
};

// A module driven by a scripted gate, "Signal Out" recorded.
template <class Env>
struct Driven {
    // The pin texts are passed to the rig before Run starts it, so a test gives all its controls
    // here or through rig.Set before calling Run.
    explicit Driven(std::initializer_list<std::pair<int, const char16_t*>> values = {}) : rig(new Env(), kRate)
    {
        gate = rig.h.Add(new ug_test_signal());
        rig.h.Connect(gate, ug_test_signal::PN_OUT, rig.module, Env::PN_GATE);
        for (const auto& [pin, text] : values) rig.Set(pin, text);
        rig.Record(Env::PN_SIGNAL_OUT);
    }
    // Gate script as (sample, volts) changes; starts low.
    std::vector<float> Run(const std::vector<std::pair<int, float>>& changes, int total, std::vector<int> blocks = {})
    {
        // Each change closes the segment before it. {100, 10 V} and {300, 0 V} with a total of
        // 1000 give 0 V for 100 samples, 10 V for 200 and 0 V for 700. The changes must be in
        // rising order, and the script must be complete before Start, so Run is meant for one call
        // per object.
        int at = 0;
        float volts = 0.0f;
        for (const auto& [when, v] : changes) {
            gate->Static(volts / 10.0f, when - at);
            at = when;
            volts = v;
        }
        gate->Static(volts / 10.0f, total - at);
        rig.Start();
        return rig.Run(total, {}, blocks)[0];
    }
    ChannelRig rig;
    ug_test_signal* gate = nullptr;
};

// Equality is exact, without a tolerance. The ASSERT macros need a void function and leave only
// this one, so the first mismatch is reported and the caller goes on.
void ExpectSamples(const std::vector<float>& out, const std::vector<float>& expected, const char* what)
{
    ASSERT_GE(out.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(out[i], expected[i]) << what << " at " << i;
}

TEST(Envelopes, AreRegisteredWithTheirPins)
{
    utility_test::ExpectRegistration({u"ADSR", MI_STRUCTURE_VIEW, NAME_ADSR, GROUP_MISC, "ug_adsr"});
    utility_test::ExpectRegistration(
        {u"8 Stage Env", MI_STRUCTURE_VIEW, NAME_EIGHT_STAGE_ENV, GROUP_HIDDEN, "ug_8_stage"});
    PinList adsr;
    ug_adsr().ListPins(adsr);
    const utility_test::PinShape expected[] = {
        {u"Gate", DR_IN, DT_FSAMPLE, u"1", IO_AUDIO_NONLINEAR},
        {u"Attack", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        {u"Decay", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Sustain", DR_IN, DT_FSAMPLE, u"7", IO_AUDIO_NONLINEAR},
        {u"Release", DR_IN, DT_FSAMPLE, u"4", IO_AUDIO_NONLINEAR},
        {u"Overall Level", DR_IN, DT_FSAMPLE, u"10", IO_AUDIO_NONLINEAR},
        {u"Signal Out", DR_OUT, DT_FSAMPLE, u"0", 0},
    };
    utility_test::ExpectPins(adsr, 0, expected);
    PinList eight;
    ug_8_stage().ListPins(eight);
    // This has to stop the test if it fails, as the indexing below needs all 21 pins. Rate i sits
    // at 1 + 2i and Level i at 2 + 2i, so index 5 is Rate 2 and index 16 is Level 7.
    ASSERT_EQ(eight.size(), 21u);
    EXPECT_EQ(std::u16string_view(eight[1].name), u"Rate 0");
    EXPECT_EQ(std::u16string_view(eight[2].name), u"Level 0");
    EXPECT_EQ(std::u16string_view(eight[16].name), u"Level 7");
    EXPECT_EQ(std::u16string_view(eight[16].default_text), u"0");
    EXPECT_EQ(std::u16string_view(eight[5].default_text), u"6");  // Rate 2
    EXPECT_EQ(std::u16string_view(eight[17].name), u"Overall Level");
    // "None" is stored as 10, above every segment number, so a comparison with the end segment
    // treats it as a sustain that is never reached.
    EXPECT_EQ(std::u16string_view(eight[19].enum_list), u"None=10,0=0,1,2,3,4,5,6,7");
    EXPECT_EQ(std::u16string_view(eight[20].enum_list), u"range 0,7");
    EXPECT_EQ(eight[19].datatype, DT_ENUM);
}

TEST(Envelopes, RateLawFromZeroToTenVolts)
{
    // A full-scale attack: 9.8 ms at 0 V, 0.315 s at 5 V, 10.08 s at 10 V.
    struct Case {
        double volts;
        double seconds;
    };
    for (const Case c : {Case{0, 0.00984}, Case{2, 0.03937}, Case{5, 0.315}, Case{10, 10.08}}) {
        const auto rate = static_cast<float>(c.volts / 10.0);
        const int samples = static_cast<int>(1.0f / Step(rate));
        // Ties Step to times written out by hand; the sample comparison below rests on Step alone.
        // Each volt doubles the time, so 10 V takes 32 times as long as 5 V.
        EXPECT_NEAR(samples / kRate, c.seconds, c.seconds * 0.002) << c.volts;
        // Sustain at 10 V leaves the decay no distance to cover, so after the attack the output
        // just stays at 1.0.
        Driven<ug_adsr> env({{ug_adsr::PN_ATTACK, Volts(c.volts).c_str()}, {ug_adsr::PN_SUSTAIN, u"10"}});
        const int on = 100, total = on + samples + 200;
        const auto out = env.Run({{on, 10.0f}}, total);
        Expected e;
        e.HoldUntil(on);
        e.Ramp(1.0f, rate);
        ASSERT_EQ(static_cast<int>(e.out.size()), on + samples);
        e.HoldUntil(total);
        ExpectSamples(out, e.out, "attack");
    }
}

TEST(Envelopes, AdsrSegmentsAndReleasesFromEverySegmentAreSampleExact)
{
    const float attack = 0.1f, decay = 0.2f, sustain = 0.6f, release = 0.15f;
    const int on = 100;
    const int attack_samples = static_cast<int>(1.0f / Step(attack));
    const int decay_samples = static_cast<int>((1.0f - sustain) / Step(decay));
    struct Case {
        const char* name;
        int off;  // the gate's fall
    };
    // The attack lasts 868 samples and the decay 694, which puts the falls at samples 534, 1199,
    // 2162 and 967.
    const Case cases[] = {
        {"release during the attack", on + attack_samples / 2},
        {"release during the decay", on + attack_samples + decay_samples / 3},
        {"release while holding the sustain level", on + attack_samples + decay_samples + 500},
        {"release on the attack's last sample", on + attack_samples - 1},
    };
    for (const Case& c : cases) {
        Driven<ug_adsr> env({{ug_adsr::PN_ATTACK, u"1"},
                             {ug_adsr::PN_DECAY, u"2"},
                             {ug_adsr::PN_SUSTAIN, u"6"},
                             {ug_adsr::PN_RELEASE, u"1.5"}});
        const int total = c.off + 4000;
        // The uneven block sizes make segment ends fall at different places within a block; the
        // result must not depend on that.
        const auto out = env.Run({{on, 10.0f}, {c.off, 0.0f}}, total, {64, 23, 128});
        Expected e;
        e.HoldUntil(on);
        e.Ramp(1.0f, attack, c.off);
        // An attack cut short already ends at the gate's fall, so the decay is built only if there
        // are samples left before it.
        if (static_cast<int>(e.out.size()) < c.off) e.Ramp(sustain, decay, c.off);
        e.HoldUntil(c.off);
        e.Ramp(0.0f, release);
        e.HoldUntil(total);
        ExpectSamples(out, e.out, c.name);
    }
}

TEST(Envelopes, AdsrRetriggersFromTheLevelItHasAndHandlesAGateShorterThanABlock)
{
    const float attack = 0.1f, decay = 0.2f, sustain = 0.6f, release = 0.3f;
    const int on = 100;
    const int attack_samples = static_cast<int>(1.0f / Step(attack));
    // At 1000 samples after the attack, the 694-sample decay is over and the release starts from
    // the sustain level.
    const int off = on + attack_samples + 1000;
    const int again = off + 700;                                   // during the release
    // These come to samples 6668 and 6678, both between the block edges 6656 and 6720.
    const int short_on = again + 4000, short_off = short_on + 10;  // inside one 64-sample block
    Driven<ug_adsr> env({{ug_adsr::PN_ATTACK, u"1"},
                         {ug_adsr::PN_DECAY, u"2"},
                         {ug_adsr::PN_SUSTAIN, u"6"},
                         {ug_adsr::PN_RELEASE, u"3"}});
    const int total = short_off + 20000;
    // The short gate is only 5 V high, yet its attack is expected to head for full level at the
    // same rate: the gate's height does not scale the envelope.
    const auto out = env.Run(
        {{on, 10.0f}, {off, 0.0f}, {again, 10.0f}, {again + 3000, 0.0f}, {short_on, 5.0f}, {short_off, 0.0f}}, total);
    Expected e;
    e.HoldUntil(on);
    e.Ramp(1.0f, attack);
    e.Ramp(sustain, decay);
    e.HoldUntil(off);
    e.Ramp(0.0f, release, again);
    e.Ramp(1.0f, attack, again + 3000);  // from the level reached, not from 0
    if (static_cast<int>(e.out.size()) < again + 3000) e.Ramp(sustain, decay, again + 3000);
    e.HoldUntil(again + 3000);
    e.Ramp(0.0f, release, short_on);  // the short gate comes during this release
    // Ten samples raise the level by only about 0.0115, and the final release starts from there.
    e.Ramp(1.0f, attack, short_off);
    e.Ramp(0.0f, release);
    e.HoldUntil(total);
    ExpectSamples(out, e.out, "retrigger and short gate");
}

TEST(Envelopes, AStreamingGateGivesWhatStaticGateChangesGive)
{
    // The same gate once as value changes, once as a stream.
    const std::vector<std::pair<int, float>> changes = {{100, 10.0f}, {300, 0.0f}, {310, 10.0f}, {5000, 0.0f}};
    const int total = 30000;
    Driven<ug_adsr> stepped({{ug_adsr::PN_ATTACK, u"1"}, {ug_adsr::PN_RELEASE, u"2"}});
    const auto a = stepped.Run(changes, total);
    ChannelRig rig(new ug_adsr(), kRate);
    rig.Stream(ug_adsr::PN_GATE, 0);
    rig.Set(ug_adsr::PN_ATTACK, u"1");
    rig.Set(ug_adsr::PN_RELEASE, u"2");
    rig.Record(ug_adsr::PN_SIGNAL_OUT);
    rig.Start();
    std::vector<float> gate(total, 0.0f);
    for (size_t k = 0; k < changes.size(); ++k) {
        // Each value lasts until the next change, the last one to the end: high from 100 to 300,
        // low to 310, high to 5000, then low. The first 100 samples keep the vector's initial 0.
        const int end = k + 1 < changes.size() ? changes[k + 1].first : total;
        std::fill(gate.begin() + changes[k].first, gate.begin() + end, changes[k].second / 10.0f);
    }
    // The block sizes also differ from those of the first run, so equality shows that neither the
    // kind of gate nor the cutting into blocks matters.
    const auto b = rig.Run(total, {gate}, {64, 7, 200})[0];
    EXPECT_EQ(a, b);
}

TEST(Envelopes, AdsrWithItsDefaultsStartsOnceAndHoldsTheSustainLevelThenSleeps)
{
    // Nothing feeds the gate; its default text of "1" is enough to start the envelope. Being idle
    // does not mean silent here, as the module sleeps while its output stays at 0.7.
    ChannelRig rig(new ug_adsr(), kRate);
    rig.Record(ug_adsr::PN_SIGNAL_OUT);
    rig.Start();
    const auto out = rig.Run(2 * static_cast<int>(kRate))[0];
    EXPECT_EQ(out.back(), 0.7f);
    EXPECT_TRUE(rig.module->IsIdle());
}

// "8 Stage Env" with levels and rates that make every segment distinct.
struct EightStage {
    // No level is 0 or occurs twice, so a skipped or repeated segment shows in the samples. The
    // slowest rate, 0.1, takes 868 samples for full scale, so even eight segments end well before
    // the gate falls at 12000.
    std::vector<float> levels = {0.9f, 0.3f, 0.7f, 0.2f, 0.8f, 0.4f, 0.6f, 0.5f};
    std::vector<float> rates = {0.0f, 0.05f, 0.1f, 0.0f, 0.08f, 0.02f, 0.06f, 0.04f};
};

TEST(Envelopes, EightStageFollowsEverySustainAndEndChoice)
{
    const EightStage s;
    const int on = 50, off = 12000, total = 24000;
    for (int sustain : {10, 0, 1, 2, 3, 4, 5, 6, 7}) {
        for (int end = 0; end < 8; ++end) {
            std::vector<std::pair<int, const char16_t*>> values;
            std::vector<std::u16string> texts;
            // `values` keeps pointers into these strings. Growing the vector could move them and
            // leave the pointers dangling; 18 strings are added, so 20 places suffice.
            texts.reserve(20);
            for (int i = 0; i < 8; ++i) {
                texts.push_back(Volts(s.rates[static_cast<size_t>(i)] * 10.0));
                values.emplace_back(ug_8_stage::RatePin(i), texts.back().c_str());
                texts.push_back(Volts(s.levels[static_cast<size_t>(i)] * 10.0));
                values.emplace_back(ug_8_stage::LevelPin(i), texts.back().c_str());
            }
            // Volts serves only to turn the segment number into text here; no voltage is meant.
            texts.push_back(Volts(sustain));
            values.emplace_back(ug_8_stage::PN_SUS_SEG, texts.back().c_str());
            texts.push_back(Volts(end));
            values.emplace_back(ug_8_stage::PN_END_SEG, texts.back().c_str());
            Driven<ug_8_stage> env;
            for (const auto& [pin, text] : values) env.rig.Set(pin, text);
            const auto out = env.Run({{on, 10.0f}, {off, 0.0f}}, total);

            // Segments in order up to the sustain segment, a hold while the
            // gate is high, the rest after it; the end segment ramps to 0.
            const bool holds = sustain < end;
            Expected e;
            e.HoldUntil(on);
            // With sustain 2 and end 5, segments 0 to 2 run, the level holds, and after the fall 3
            // and 4 run before 5 goes to 0. With sustain 5 and end 3 there is no hold: 0 to 2 run
            // and 3 goes straight to 0. With end 0 this is -1 or lower and no level segment runs.
            const int last_before_hold = holds ? sustain : end - 1;
            for (int i = 0; i <= last_before_hold; ++i)
                e.Ramp(s.levels[static_cast<size_t>(i)], s.rates[static_cast<size_t>(i)]);
            if (!holds) e.Ramp(0.0f, s.rates[static_cast<size_t>(end)]);
            ASSERT_LT(static_cast<int>(e.out.size()), off) << "the script must reach its hold first";
            e.HoldUntil(off);
            if (holds) {
                for (int i = sustain + 1; i < end; ++i)
                    e.Ramp(s.levels[static_cast<size_t>(i)], s.rates[static_cast<size_t>(i)]);
            }
            // Without a sustain the fall starts the end segment again, from 0.
            e.Ramp(0.0f, s.rates[static_cast<size_t>(end)]);
            // Where the end segment ran before the fall, its second run covers no distance and
            // adds a single 0, the same as holding.
            e.HoldUntil(total);
            const std::string what = "sustain " + std::to_string(sustain) + " end " + std::to_string(end);
            ExpectSamples(out, e.out, what.c_str());
            EXPECT_TRUE(env.rig.module->IsIdle()) << what;
        }
    }
}

TEST(Envelopes, EightStageDefaultsRunTheirDocumentedCourse)
{
    Driven<ug_8_stage> env;
    // The first three segments are over near sample 12860, so the fall at 40000 comes during the
    // hold; the last two then take about 7640 samples.
    const int on = 10, off = 40000, total = 90000;
    const auto out = env.Run({{on, 10.0f}, {off, 0.0f}}, total);
    Expected e;
    e.HoldUntil(on);
    e.Ramp(1.0f, 0.2f);  // 10 V at 2 V
    e.Ramp(0.6f, 0.5f);  // 6 V at 5 V
    e.Ramp(0.8f, 0.6f);  // 8 V at 6 V, held
    e.HoldUntil(off);
    e.Ramp(0.2f, 0.3f);  // 2 V at 3 V
    e.Ramp(0.0f, 0.6f);  // 0 at "Rate 4"
    e.HoldUntil(total);
    ExpectSamples(out, e.out, "defaults");
}

TEST(Envelopes, OutOfRangeSegmentChoicesStayInsideTheSegmentList)
{
    // A stored project may hold any number in "Sus Seg" and "End Seg".
    for (const auto& [sustain, end] :
         std::vector<std::pair<const char16_t*, const char16_t*>>{{u"-3", u"99"}, {u"200", u"-1"}, {u"7", u"30000"}}) {
        // Only the range of the output is checked, not which segment a number out of range leads
        // to. The last pair has a valid sustain with an end far past the list.
        Driven<ug_8_stage> env({{ug_8_stage::PN_SUS_SEG, sustain}, {ug_8_stage::PN_END_SEG, end}});
        const auto out = env.Run({{10, 10.0f}, {20000, 0.0f}}, 60000);
        for (float v : out) ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f);
    }
}

TEST(Envelopes, NonFiniteControlsGiveFiniteOutput)
{
    // The modulo keeps every pin on an existing host input, so two pins may share a channel.
    ChannelRig rig(new ug_adsr(), kRate);
    for (int pin : {ug_adsr::PN_GATE, ug_adsr::PN_ATTACK, ug_adsr::PN_SUSTAIN, ug_adsr::PN_OVERALL_LEVEL})
        rig.Stream(pin, pin % rig.HostInputs());
    rig.Record(ug_adsr::PN_SIGNAL_OUT);
    rig.Start();
    const int n = 20000;
    AudioChannels in(4, std::vector<float>(n));
    // Each value lasts 97 samples and each channel starts one entry further on, so the channels
    // differ at any moment and the pattern repeats every 679 samples. 3e38 is close to the float
    // maximum, so scaling it up can overflow, and 1e-40 is subnormal.
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY, 3e38f, -3e38f, 0.5f, 1e-40f};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i) in[static_cast<size_t>(c)][static_cast<size_t>(i)] = odd[(i / 97 + c) % 7];
    const auto out = rig.Run(n, in)[0];
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
