// "Controllers": which message moves which output to which voltage, the
// LSB partners, "<none>", the channel, and the linear glide of floor(rate)
// / 60 samples from the message's sample.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "modules/midi/ug_midi_controllers.h"
#include "testkit/MidiRig.h"
#include "testkit/TestModules.h"

using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

namespace {

using M = ug_midi_controllers;
constexpr int kOutputs = M::OUT_COUNT;
// Message time of the tested event. Set-up messages in the case tables come at sample 10, and a
// glide at 44100 Hz lasts 735 samples, so they have settled by 745 and the sample before kAt is a
// steady starting level.
constexpr uint32_t kAt = 1000;
// Long enough for a glide from kAt to end well before the last sample, at 1735 for 44100 Hz and at
// 1800 for 48000 Hz, so back() reads a settled output.
constexpr int kFrames = 4096;

// The tables below fill this with designated initialisers, which C++ accepts only in declaration
// order, so moving a member breaks them.
struct Scenario {
    std::array<const char16_t*, 4> types{u"1", u"2", u"3", u"4"};
    // "-1" listens to every channel: the channel pressure case with status 0xD7 relies on it.
    // Other values count from 0, so "4" selects the channel of status 0xB4.
    const char16_t* channel = u"-1";
    std::vector<TimedMessage> messages;
    float rate = 44100.0f;
};

// Every output's samples, in the order Aftertouch, Bender, Controller 1..4.
std::vector<std::vector<float>> Play(const Scenario& s)
{
    MidiRig rig(s.rate);
    auto* m = rig.Add(new M());
    rig.FeedMidi(m, M::PN_MIDI_IN);
    // Counts up from PN_TYPE1, so the four type pins must stay consecutive in the module's pin
    // list.
    for (int i = 0; i < 4; ++i) rig.SetValue(m, M::PN_TYPE1 + i, s.types[static_cast<size_t>(i)]);
    rig.SetValue(m, M::PN_CHANNEL, s.channel);
    std::vector<ug_signal_recorder*> recorders;
    // Output o is pin PN_AFTERTOUCH + o, which is what lets the tests index the result of Play
    // with the OUT_ constants. The output pins have to stay consecutive and in the order of those
    // constants.
    for (int o = 0; o < kOutputs; ++o) recorders.push_back(rig.Record(m, M::PN_AFTERTOUCH + o, kFrames));
    rig.Start();
    rig.Run(kFrames, s.messages, {333});
    std::vector<std::vector<float>> out;
    // Copied, because the rig is a local and is gone once Play returns.
    for (ug_signal_recorder* r : recorders) out.push_back(r->samples);
    return out;
}

// One message, the output it moves and the level it ends at, as a sample value where 1.0 stands
// for 10 V.
struct ValueCase {
    const char* what;
    Scenario scenario;
    int output;  // which output ends where
    float target;
};

// Controllers are scaled as (MSB * 128 + LSB) / 16256, where 16256 is 127 * 128. MSB 64 gives
// 8192, LSB 127 on top gives 8319, and 127 with 127 gives 16383, just above 1.0. Pressure is
// divided by 127. The bender is (value - 8192) / 8192, so its top is 8191 / 8192 and never quite
// 1. The centre case first bends to the bottom, since an output already at 0 would show no
// movement.
const ValueCase kValueCases[] = {
    {"CC 1 at 64 on controller 1", {.messages = {{kAt, {0xB0, 1, 64}}}}, M::OUT_FIRST_CONTROLLER, 8192.0f / 16256},
    {"CC 1 at 127 is exactly 10 V", {.messages = {{kAt, {0xB0, 1, 127}}}}, M::OUT_FIRST_CONTROLLER, 1.0f},
    {"CC 33 adds the LSB of CC 1",
     {.messages = {{10, {0xB0, 1, 64}}, {kAt, {0xB0, 33, 127}}}},
     M::OUT_FIRST_CONTROLLER,
     8319.0f / 16256},
    {"LSB 127 on MSB 127 goes beyond 10 V",
     {.messages = {{10, {0xB0, 4, 127}}, {kAt, {0xB0, 36, 127}}}},
     M::OUT_FIRST_CONTROLLER + 3,
     16383.0f / 16256},
    {"Type 31 takes its LSB partner 63",
     {.types = {u"31", u"2", u"3", u"4"}, .messages = {{kAt, {0xB0, 63, 5}}}},
     M::OUT_FIRST_CONTROLLER,
     5.0f / 16256},
    {"CC 3 on controller 3", {.messages = {{kAt, {0xB0, 3, 100}}}}, M::OUT_FIRST_CONTROLLER + 2, 12800.0f / 16256},
    {"channel pressure 127", {.messages = {{kAt, {0xD0, 127}}}}, M::OUT_AFTERTOUCH, 1.0f},
    {"channel pressure 64", {.messages = {{kAt, {0xD7, 64}}}}, M::OUT_AFTERTOUCH, 64.0f / 127},
    {"pitch bend centre", {.messages = {{10, {0xE0, 0, 0}}, {kAt, {0xE0, 0x00, 0x40}}}}, M::OUT_BENDER, 0.0f},
    {"pitch bend lowest", {.messages = {{kAt, {0xE0, 0x00, 0x00}}}}, M::OUT_BENDER, -1.0f},
    {"pitch bend highest", {.messages = {{kAt, {0xE0, 0x7F, 0x7F}}}}, M::OUT_BENDER, 8191.0f / 8192},
    {"channel 5 chosen: channel 5 moves",
     {.channel = u"4", .messages = {{kAt, {0xB4, 2, 127}}}},
     M::OUT_FIRST_CONTROLLER + 1,
     1.0f},
};

class ControllerValues : public testing::TestWithParam<ValueCase> {};

// Checks the ramp at its first, middle and last sample, then the level it holds, and finally that
// the other outputs stayed where they were.
TEST_P(ControllerValues, GlideLinearlyToTheMessagesValue)
{
    const ValueCase& c = GetParam();
    const auto out = Play(c.scenario);
    const std::vector<float>& x = out[static_cast<size_t>(c.output)];
    // Integer division: 44100 / 60 is 735 samples.
    constexpr int kGlide = 44100 / M::kGlideDivisor;
    // Not always 0: in the CC 33 case the earlier CC 1 has already brought the output to 8192 /
    // 16256, and the glide continues from there.
    const float start = x[kAt - 1];
    // The ramp starts at the message's sample and reaches the value after
    // kGlide samples; sample k of it holds (k + 1) / kGlide of the way.
    auto along = [&](int k) { return start + (c.target - start) * static_cast<float>(k + 1) / kGlide; };
    // The output moves on the message's own sample, by 1 / 735 of the way, not one sample later.
    EXPECT_NEAR(x[kAt], along(0), 1e-5f) << c.what;
    EXPECT_NEAR(x[kAt + kGlide / 2], along(kGlide / 2), 1e-4f) << c.what;
    EXPECT_NEAR(x[kAt + kGlide - 1], c.target, 1e-5f) << c.what;
    // Exact from here on, unlike the ramp's samples: the held level has to be the target itself,
    // with no rounding left over from the glide.
    EXPECT_EQ(x[kAt + kGlide], c.target) << c.what;
    EXPECT_EQ(x.back(), c.target) << c.what;
    // Nothing else moved.
    for (int o = 0; o < kOutputs; ++o) {
        if (o == c.output) continue;
        // Compared with the level before the message, not with 0, so an output moved by a set-up
        // message would still count as unmoved.
        EXPECT_EQ(out[static_cast<size_t>(o)].back(), out[static_cast<size_t>(o)][kAt - 1]) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ControllerValues, testing::ValuesIn(kValueCases),
                         [](const testing::TestParamInfo<ValueCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameterised test's name, so the rest becomes '_'. Names must also
                             // be unique within the suite: two labels that differ only in
                             // punctuation would collide.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return name;
                         });

struct SilentCase {
    const char* what;
    Scenario scenario;
};

// Each message sits close to one that would count. 127 is what -1 becomes when masked to 7 bits;
// 72 is 40 + 32, but controller 40 has no LSB partner; 0xB5 is one channel above the chosen "4";
// and the note on has key 1, the number of a chosen controller.
const SilentCase kSilentCases[] = {
    // "<none>" is -1; its would-be LSB partner -1 + 32 = 31 is a controller.
    {"<none> does not take controller 31",
     {.types = {u"-1", u"-1", u"-1", u"-1"}, .messages = {{kAt, {0xB0, 31, 100}}}}},
    {"<none> does not take controller -1 masked",
     {.types = {u"-1", u"2", u"3", u"4"}, .messages = {{kAt, {0xB0, 127, 100}}}}},
    {"no LSB partner above 63", {.types = {u"40", u"2", u"3", u"4"}, .messages = {{kAt, {0xB0, 72, 100}}}}},
    {"channel 5 chosen: channel 6 ignored", {.channel = u"4", .messages = {{kAt, {0xB5, 1, 100}}}}},
    {"key pressure ignored", {.messages = {{kAt, {0xA0, 60, 100}}}}},
    {"note ignored", {.messages = {{kAt, {0x90, 1, 100}}}}},
};

class ControllerSilence : public testing::TestWithParam<SilentCase> {};

TEST_P(ControllerSilence, LeavesEveryOutputAtZero)
{
    const SilentCase& c = GetParam();
    // ASSERT rather than EXPECT, so that a wrong output stops at its first bad sample instead of
    // reporting thousands.
    for (const std::vector<float>& x : Play(c.scenario))
        for (float v : x) ASSERT_EQ(v, 0.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ControllerSilence, testing::ValuesIn(kSilentCases),
                         [](const testing::TestParamInfo<SilentCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return name;
                         });

TEST(Controllers, TwoTypesOfOneControllerBothMove)
{
    // Controllers 1 and 3 both listen to CC 7, so the search for a matching type must not stop at
    // the first hit.
    Scenario s{.types = {u"7", u"2", u"7", u"4"}, .messages = {{kAt, {0xB0, 7, 127}}}};
    const auto out = Play(s);
    EXPECT_EQ(out[M::OUT_FIRST_CONTROLLER].back(), 1.0f);
    EXPECT_EQ(out[M::OUT_FIRST_CONTROLLER + 2].back(), 1.0f);
    EXPECT_EQ(out[M::OUT_FIRST_CONTROLLER + 1].back(), 0.0f);
}

TEST(Controllers, GlideIsASixtiethOfTheIntegerRate)
{
    // 48000 / 60 gives a glide of 800 samples. Offset 798 holds 799 / 800 of the way, offset 799
    // reaches the end within rounding, and offset 800 is exact.
    Scenario s{.messages = {{kAt, {0xD0, 127}}}, .rate = 48000.0f};
    const auto out = Play(s);
    const std::vector<float>& x = out[M::OUT_AFTERTOUCH];
    EXPECT_LT(x[kAt + 798], 1.0f);
    EXPECT_NEAR(x[kAt + 799], 1.0f, 1e-5f);
    EXPECT_EQ(x[kAt + 800], 1.0f);
}

TEST(Controllers, SleepsOnceEveryOutputHolds)
{
    MidiRig rig;
    auto* m = rig.Add(new M());
    rig.FeedMidi(m, M::PN_MIDI_IN);
    rig.Start();
    // The glide from sample 100 is over by 835, which leaves the module ample time to fall asleep
    // before the run ends.
    rig.Run(4096, {{100, {0xB0, 1, 127}}});
    EXPECT_TRUE(m->IsIdle());
}

}  // namespace
