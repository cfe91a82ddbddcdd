// qj_midi_note_delay8 in the headless engine: timed notes in, the echoes of
// the outputs watched out, with feedback through the module's own input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "testkit/MidiRig.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using library_test::MakeModule;
using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

// The tests feed timed notes to one module and compare the echoes collected from chosen outputs.
// Echoes runs a whole case: it builds the rig, collects the outputs asked for, applies the
// settings in order, starts and runs. The small pin functions turn an echo number into pin
// numbers, so that settings and outputs are named per echo. The last test drives its own rig,
// since it has to change a pin while a note is held.
const char16_t* const kId = u"Midi_Trans_Note_Dly_x8_QJ2005";
constexpr int kBlock = 64;
// The gap from 5 to 44 belongs to the eight echoes, five pins each.
constexpr int PN_MIDI_IN = 0, PN_CHANNEL = 1, PN_TEMPO = 4, PN_FEEDBACK = 45, PN_SHUTDOWN = 46, PN_ACTIVE = 47,
              PN_RESET = 48;
// Pins of echo k (1 to 8).
int Time(int k)
{
    // Echo 1 starts at pin 5 and echo 8 at 5 + 35 = 40, so the last output is pin 44, just below
    // PN_FEEDBACK. An echo number outside 1 to 8 would land on other pins.
    return 5 + 5 * (k - 1);
}
int Velocity(int k)
{
    return Time(k) + 1;
}
int Transpose(int k)
{
    return Time(k) + 2;
}
int Channel(int k)
{
    return Time(k) + 3;
}
int Output(int k)
{
    return Time(k) + 4;
}

using Settings = std::vector<std::pair<int, std::u16string>>;

// The chosen outputs are collected into one list with no mark of their origin. The frame count
// must reach past the latest echo expected, or that echo is missing from the result.
std::vector<TimedMessage> Echoes(const Settings& settings, const std::vector<int>& outputs,
                                 const std::vector<TimedMessage>& played, int frames = 4 * kBlock)
{
    MidiRig rig(44100.0f, kBlock);
    ug_base* m = rig.Add(MakeModule(kId));
    if (!m) return {};
    rig.FeedMidi(m, PN_MIDI_IN);
    for (int k : outputs) rig.CollectMidi(m, Output(k));
    // Order matters: a pin listed twice ends with its later value.
    for (const auto& [pin, value] : settings) rig.SetValue(m, pin, value);
    rig.Start();
    auto out = rig.Run(frames, played, {kBlock});
    EXPECT_TRUE(m->IsIdle());
    return out;
}

// The release velocity, 30, differs from 100 so that a note-off carrying the wrong one shows up.
const std::vector<TimedMessage> kNote = {{10, {0x90, 40, 100}}, {100, {0x80, 40, 30}}};

TEST(NoteEchoes, EchoesAsTheirPinsSay)
{
    struct Case {
        const char* what;
        Settings settings;
        std::vector<TimedMessage> played;
        std::vector<TimedMessage> expected;  // on output 1
    };
    // The base switches the module on and gives echo 1 a transpose of 0. Additions come after it,
    // so a second Transpose(1) replaces that 0.
    const Settings on = {{PN_ACTIVE, u"1"}, {Transpose(1), u"0"}};
    const auto with = [&](Settings more) {
        Settings s = on;
        s.insert(s.end(), more.begin(), more.end());
        return s;
    };
    // At 120 BPM a beat is 60 / 120 x 44100 = 22050 samples, so the note at 10 returns at 22060. A
    // note transposed out of range is dropped (100 + 48 = 148), but a velocity is held (70 x 2 =
    // 140 becomes 127). Pins 2 and 3 are the lowest and highest note accepted: with 41 and 50,
    // both 40 and 51 are ignored.
    const Case kCases[] = {
        {"the defaults send nothing", {}, kNote, {}},
        {"inactive: no echo", {{Transpose(1), u"0"}}, kNote, {}},
        // The note-off leaves with the note-on's velocity.
        {"time 0", on, kNote, {{10, {0x90, 40, 100}}, {100, {0x80, 40, 100}}}},
        // One beat at 120 BPM is half a second.
        {"one beat",
         with({{Time(1), u"1"}, {PN_TEMPO, u"120"}}),
         {{10, {0x90, 40, 100}}},
         {{10 + 22050, {0x90, 40, 100}}}},
        {"a negative time is now", with({{Time(1), u"-2"}}), {{10, {0x90, 40, 100}}}, {{10, {0x90, 40, 100}}}},
        // A tempo of 0 makes an infinite (or, at time 0, undefined) time.
        {"tempo 0, time 1",
         with({{Time(1), u"1"}, {PN_TEMPO, u"0"}}),
         {{10, {0x90, 40, 100}}},
         {{10, {0x90, 40, 100}}}},
        {"tempo 0, time 0", with({{PN_TEMPO, u"0"}}), {{10, {0x90, 40, 100}}}, {{10, {0x90, 40, 100}}}},
        {"transposed, own channel",
         with({{Transpose(1), u"12"}, {Channel(1), u"3"}}),
         kNote,
         {{10, {0x93, 52, 100}}, {100, {0x83, 52, 100}}}},
        {"beyond note 127", with({{Transpose(1), u"48"}}), {{10, {0x90, 100, 100}}}, {}},
        {"200 % up to 127",
         with({{Velocity(1), u"200"}}),
         {{10, {0x90, 40, 50}}, {20, {0x90, 41, 70}}},
         {{10, {0x90, 40, 100}}, {20, {0x90, 41, 127}}}},
        {"0 % sends neither note-on nor note-off", with({{Velocity(1), u"0"}}), kNote, {}},
        {"velocity 0 releases the note",
         on,
         {{10, {0x90, 40, 90}}, {50, {0x90, 40, 0}}},
         {{10, {0x90, 40, 90}}, {50, {0x80, 40, 90}}}},
        {"a held note again, a note never held",
         on,
         {{10, {0x90, 40, 90}}, {20, {0x90, 40, 60}}, {30, {0x80, 41, 1}}},
         {{10, {0x90, 40, 90}}}},
        {"outside the note range", with({{2, u"41"}, {3, u"50"}}), {{10, {0x90, 40, 90}}, {20, {0x90, 51, 90}}}, {}},
        {"another channel", on, {{10, {0x91, 40, 90}}}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every case runs 22306 samples, enough for the one-beat echo at 22060, and an unwanted
        // late echo in the other cases would be seen as well.
        EXPECT_EQ(Echoes(c.settings, {1}, c.played, 22050 + 4 * kBlock), c.expected);
    }
}

TEST(NoteEchoes, FeedbackRepeatsTheLastEchoOneSampleLaterUntilItsVelocityIsBelowTheShutdown)
{
    struct Case {
        const char16_t* feedback;  // volts: 5 V is a factor of 0.5
        const char16_t* shutdown;
        std::vector<int> velocities;
    };
    // Each pass transposes the echoed note by 12 again, until it passes 127.
    const Case kCases[] = {
        {u"5", u"1", {100, 50, 25, 12, 6, 3, 1}},
        {u"5", u"10", {100, 50, 25, 12}},
        // Above 127 the velocity is held there: 139 would come back as 11.
        {u"11", u"1", {127, 127, 127, 127, 127, 127, 127}},
    };
    // A factor of 0.5 with fractions cut gives 100, 50, 25, 12, 6; a shutdown of 10 lets 12
    // through and stops at 6. With 11 V the factor is 1.1, and 127 x 1.1 = 139 is held at 127, so
    // only the note limit ends that chain.
    for (const Case& c : kCases) {
        SCOPED_TRACE(CString(c.feedback).ToUtf8() + " " + CString(c.shutdown).ToUtf8());
        const Settings s = {
            {PN_ACTIVE, u"1"}, {Transpose(1), u"12"}, {PN_FEEDBACK, c.feedback}, {PN_SHUTDOWN, c.shutdown}};
        std::vector<TimedMessage> expected;
        // Pass i is one sample and 12 semitones beyond the one before. The seventh is note 52 + 72
        // = 124; an eighth would be 136, so no list can be longer than seven.
        for (size_t i = 0; i < c.velocities.size(); ++i)
            expected.push_back({static_cast<uint32_t>(10 + i),
                                {0x90, static_cast<uint8_t>(52 + 12 * i), static_cast<uint8_t>(c.velocities[i])}});
        // The first expected velocity tells which one to play, 127 or 100.
        EXPECT_EQ(Echoes(s, {1}, {{10, {0x90, 40, c.velocities[0] == 127 ? uint8_t{127} : uint8_t{100}}}}), expected);
    }
}

TEST(NoteEchoes, TheLastDefinedEchoFeedsBackAndTheFirstEchoesItAgain)
{
    // Echo 1 transposes by 1, echo 2 by 12 and is the last defined: its note
    // returns one sample later and is echoed by both again.
    const Settings s = {
        {PN_ACTIVE, u"1"}, {Transpose(1), u"1"}, {Transpose(2), u"12"}, {PN_FEEDBACK, u"5"}, {PN_SHUTDOWN, u"40"}};
    // Echo 2 sends 52, which returns at half velocity and gives 53 and 64. The next return would
    // have velocity 25, below the shutdown of 40, so it ends there. Echo 1's note 41 is not fed
    // back.
    const auto out = Echoes(s, {1, 2}, {{10, {0x90, 40, 100}}});
    const std::vector<TimedMessage> expected = {
        {10, {0x90, 41, 100}}, {10, {0x90, 52, 100}}, {11, {0x90, 53, 50}}, {11, {0x90, 64, 50}}};
    EXPECT_EQ(out, expected);
}

TEST(NoteEchoes, ARiseOfResetSendsAllNotesOffOnEveryOutputAndChannel)
{
    std::vector<int> outputs;
    for (int k = 1; k <= 8; ++k) outputs.push_back(k);
    // PN_ACTIVE is left at its default, so the reset has to work without the module being switched
    // on. A level of 5 set before Start counts as a rise at sample 0.
    auto out = Echoes({{PN_RESET, u"5"}}, outputs, {});
    ASSERT_EQ(out.size(), 128u);
    std::vector<TimedMessage> expected;
    for (int k = 0; k < 8; ++k)
        for (uint8_t c = 0; c < 16; ++c) expected.push_back({0, {static_cast<uint8_t>(0xB0 | c), 123, 0}});
    // The order in which outputs and channels are served is not part of the rule, so both lists
    // are sorted by bytes. The offsets are still compared afterwards, and each must be 0.
    const auto order = [](const TimedMessage& a, const TimedMessage& b) { return a.bytes < b.bytes; };
    std::sort(out.begin(), out.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(out, expected);
}

TEST(NoteEchoes, AChangeOfChannelForgetsTheHeldNotes)
{
    MidiRig rig(44100.0f, kBlock);
    ug_base* m = rig.Add(MakeModule(kId));
    ASSERT_NE(m, nullptr);
    rig.FeedMidi(m, PN_MIDI_IN);
    rig.CollectMidi(m, Output(1));
    rig.SetValue(m, PN_ACTIVE, u"1");
    rig.SetValue(m, Transpose(1), u"0");
    rig.Start();
    EXPECT_EQ(rig.Run(kBlock, {{10, {0x90, 40, 90}}}, {kBlock}), (std::vector<TimedMessage>{{10, {0x90, 40, 90}}}));
    // Channel 1 again: the held note is forgotten, its note-off makes nothing.
    const int16_t channel = 0;
    // The event comes 15 samples before the note-off in the same block, so it must be handled
    // first. It carries the channel already in use: its arrival is enough to clear the notes.
    // Without it the note-off would leave as 0x80, 40, 90.
    m->QueuePinEvent(rig.Now() + 5, PN_CHANNEL, DT_ENUM, &channel, static_cast<int>(sizeof channel));
    EXPECT_EQ(rig.Run(kBlock, {{rig.Now() + 20, {0x80, 40, 0}}}, {kBlock}), std::vector<TimedMessage>{});
}

}  // namespace
