// qj_note_mem_unison in the headless engine: mono note memory with each
// memory and velocity mode, hold in both modes, unison copies on both
// voicings with their spread, the volume output and the panic paths.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testkit/MidiRig.h"
#include "testkit/TestModules.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using library_test::MakeModule;
using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

const char16_t* const kId = u"NOTE_MEM_UNISON_PLUS_QJ2005";
// Block length in samples. Times in the tests count samples from the start of the run, so kBlock
// itself is the first sample of the second block.
constexpr int kBlock = 64;
// The values are the module's pin indexes as SetValue, Record and Connect take them, so the order
// here has to match the order of the module's pins.
enum Pin {
    PN_MIDI_IN,
    PN_MIDI_OUT,
    PN_MEMORY,
    PN_VELOCITY,
    PN_MONO,
    PN_CHANNEL,
    PN_HOLD,
    PN_UNISON,
    PN_VOLUME_MODE,
    PN_VOLUME,
    PN_MONO_OUT,
    PN_ARP,
    PN_VOICING,
    PN_RESET,
    PN_SPREAD,
};

using Settings = std::vector<std::pair<int, std::u16string>>;

// What one run gave: the MIDI messages with their sample times, and the signal recorded from the
// volume pin.
struct Played {
    std::vector<TimedMessage> out;
    std::vector<float> volume;
};

// Runs one case in a new rig, so no held note or setting carries over from the case before. The
// settings go in before Start, and the default length is 24 * 64 = 1536 samples, which must reach
// past the last message expected.
Played Play(const Settings& settings, const std::vector<TimedMessage>& played, float rate = 44100.0f,
            int frames = 24 * kBlock)
{
    MidiRig rig(rate, kBlock);
    ug_base* m = rig.Add(MakeModule(kId));
    // An empty result makes the callers' checks fail instead of stopping the whole test program on
    // a null pointer.
    if (!m) return {};
    rig.FeedMidi(m, PN_MIDI_IN);
    rig.CollectMidi(m, PN_MIDI_OUT);
    ug_signal_recorder* volume = rig.Record(m, PN_VOLUME, static_cast<size_t>(frames));
    for (const auto& [pin, value] : settings) rig.SetValue(m, pin, value);
    rig.Start();
    Played r;
    r.out = rig.Run(frames, played, {kBlock});
    r.volume = volume->samples;
    // Each case also demands that the module is asleep at the end of the run, even when notes are
    // still held, as in the hold cases.
    EXPECT_TRUE(m->IsIdle());
    return r;
}

// Status bytes with a channel nibble of 0. Another channel is added with a bitwise or, as Copies
// does: 0x90 | 2 is a note-on with nibble 2.
constexpr uint8_t ON = 0x90, OFF = 0x80;
const std::u16string kMonoOn = u"1";

TEST(NoteMemory, MonoReturnsToTheRememberedNoteByItsMemoryAndVelocityModes)
{
    struct Case {
        const char* what;
        Settings settings;
        std::vector<TimedMessage> played;
        std::vector<TimedMessage> expected;
    };
    // Times, order and velocities must match exactly. A note-off sent because another note takes
    // over carries the velocity of that other note: 64 at velocity 80 ends 60 with {OFF, 60, 80}.
    // A note-off that ends the last held note keeps its own velocity, as {OFF, 60, 0} at 40. In
    // the constant case 64 is played at 50 but sounds at 100, the velocity of the first note. All
    // keys are up at 40, so 67 then sounds at its own 30.
    const Case kCases[] = {
        {"lowest, original velocity",
         {{PN_MONO, kMonoOn}, {PN_MEMORY, u"0"}, {PN_VELOCITY, u"0"}},
         {{10, {ON, 60, 100}}, {20, {ON, 64, 80}}, {30, {OFF, 64, 0}}, {40, {OFF, 60, 0}}},
         // The new note starts before the old one ends; the return takes the
         // remembered note's own velocity.
         {{10, {ON, 60, 100}},
          {20, {ON, 64, 80}},
          {20, {OFF, 60, 80}},
          {30, {ON, 60, 100}},
          {30, {OFF, 64, 100}},
          {40, {OFF, 60, 0}}}},
        {"highest, last note-off's velocity",
         {{PN_MONO, kMonoOn}, {PN_MEMORY, u"1"}, {PN_VELOCITY, u"2"}},
         {{10, {ON, 64, 100}}, {20, {ON, 60, 80}}, {30, {OFF, 60, 7}}},
         {{10, {ON, 64, 100}}, {20, {ON, 60, 80}}, {20, {OFF, 64, 80}}, {30, {ON, 64, 7}}, {30, {OFF, 60, 7}}}},
        {"last note: the one pressed most recently",
         {{PN_MONO, kMonoOn}, {PN_MEMORY, u"2"}, {PN_VELOCITY, u"0"}},
         {{10, {ON, 60, 100}}, {20, {ON, 64, 90}}, {30, {ON, 67, 80}}, {40, {OFF, 67, 0}}},
         {{10, {ON, 60, 100}},
          {20, {ON, 64, 90}},
          {20, {OFF, 60, 90}},
          {30, {ON, 67, 80}},
          {30, {OFF, 64, 80}},
          {40, {ON, 64, 90}},
          {40, {OFF, 67, 90}}}},
        {"off: no return",
         {{PN_MONO, kMonoOn}, {PN_MEMORY, u"3"}},
         {{10, {ON, 60, 100}}, {20, {ON, 64, 80}}, {30, {OFF, 64, 0}}},
         {{10, {ON, 60, 100}}, {20, {ON, 64, 80}}, {20, {OFF, 60, 80}}, {30, {OFF, 64, 0}}}},
        {"constant: the first note's velocity while notes overlap, then a new one",
         {{PN_MONO, kMonoOn}, {PN_VELOCITY, u"3"}},
         {{10, {ON, 60, 100}}, {20, {ON, 64, 50}}, {30, {OFF, 64, 0}}, {40, {OFF, 60, 0}}, {50, {ON, 67, 30}}},
         {{10, {ON, 60, 100}},
          {20, {ON, 64, 100}},
          {20, {OFF, 60, 100}},
          {30, {ON, 60, 100}},
          {30, {OFF, 64, 100}},
          {40, {OFF, 60, 0}},
          {50, {ON, 67, 30}}}},
        {"hold: the last note keeps sounding, the same note again sends nothing",
         {{PN_MONO, kMonoOn}, {PN_HOLD, u"1"}},
         {{10, {ON, 60, 100}}, {20, {OFF, 60, 0}}, {30, {ON, 60, 90}}, {40, {ON, 64, 70}}},
         {{10, {ON, 60, 100}}, {40, {ON, 64, 70}}, {40, {OFF, 60, 70}}}},
        {"poly hold: the next chord's first note ends the held chord",
         {{PN_HOLD, u"1"}},
         {{10, {ON, 60, 100}}, {11, {ON, 64, 90}}, {20, {OFF, 60, 0}}, {21, {OFF, 64, 0}}, {30, {ON, 67, 80}}},
         {{10, {ON, 60, 100}}, {11, {ON, 64, 90}}, {30, {OFF, 60, 0}}, {30, {OFF, 64, 0}}, {30, {ON, 67, 80}}}},
        {"poly passes notes, a note-on of velocity 0 as a note-off",
         {},
         {{10, {ON, 60, 100}}, {20, {ON, 60, 0}}},
         {{10, {ON, 60, 100}}, {20, {OFF, 60, 0}}}},
        {"other channels and other messages pass unchanged",
         {{PN_MONO, kMonoOn}},
         {{10, {0x91, 60, 100}}, {12, {0xB0, 1, 64}}, {14, {0xE0, 0, 64}}, {16, {0xF8}}},
         {{10, {0x91, 60, 100}}, {12, {0xB0, 1, 64}}, {14, {0xE0, 0, 64}}, {16, {0xF8}}}},
        // Passed on, then every note the module started ends.
        {"all notes off on the module's channel",
         {{PN_UNISON, u"2"}, {PN_VOICING, u"1"}},
         {{10, {ON, 60, 100}}, {20, {0xB0, 123, 0}}},
         {{10, {ON, 60, 100}}, {10, {ON, 60, 100}}, {20, {0xB0, 123, 0}}, {20, {OFF, 60, 0}}, {20, {OFF, 60, 0}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Play(c.settings, c.played).out, c.expected);
    }
}

// Builds the messages expected for key 60, one for each entry of times, with the channel nibble of
// the same index. The channels list must be at least as long as times. Times {10, 451} with
// channels {0, 1} and ON give 0x90 at 10 and 0x91 at 451.
std::vector<TimedMessage> Copies(uint8_t status, uint8_t velocity, const std::vector<uint32_t>& times,
                                 const std::vector<uint8_t>& channels)
{
    std::vector<TimedMessage> out;
    for (size_t i = 0; i < times.size(); ++i)
        out.push_back({times[i], {static_cast<uint8_t>(status | channels[i]), 60, velocity}});
    return out;
}

TEST(NoteMemory, UnisonCopiesGoToChannelsByTheVoicingAndSpreadInTime)
{
    struct Case {
        const char* what;
        Settings settings;
        // The rate shows how the spread is rounded. 10 ms at 22050 Hz is 220.5 samples; the step
        // is cut to 220 before it is multiplied, so the copies start at 10, 230, 450 and 670.
        // Multiplying first would put the third at 451.
        float rate;
        // Start times of the four note-ons; the note-off times are derived from them below.
        std::vector<uint32_t> times;
        std::vector<uint8_t> channels;
    };
    // The module listens on channel 3 (nibble 2).
    const Case kCases[] = {
        {"new voicing: channels 1 to 4", {{PN_VOICING, u"0"}}, 44100.0f, {10, 10, 10, 10}, {0, 1, 2, 3}},
        {"original voicing: the module's channel", {{PN_VOICING, u"1"}}, 44100.0f, {10, 10, 10, 10}, {2, 2, 2, 2}},
        // 10 ms at 44.1 kHz is 441 samples.
        {"10 ms spread", {{PN_SPREAD, u"10"}}, 44100.0f, {10, 451, 892, 1333}, {0, 1, 2, 3}},
        {"10 ms spread at 22.05 kHz", {{PN_SPREAD, u"10"}}, 22050.0f, {10, 230, 450, 670}, {0, 1, 2, 3}},
        {"a negative spread is none", {{PN_SPREAD, u"-10"}}, 44100.0f, {10, 10, 10, 10}, {0, 1, 2, 3}},
    };
    // Mono and poly must give the same copies, so each case runs once in each mode against one
    // expected list.
    for (const bool mono : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (mono ? ", mono" : ", poly"));
            Settings s = {{PN_CHANNEL, u"2"}, {PN_UNISON, u"4"}, {PN_MONO, mono ? u"1" : u"0"}};
            s.insert(s.end(), c.settings.begin(), c.settings.end());
            auto expected = Copies(ON, 100, c.times, c.channels);
            std::vector<uint32_t> off_times;
            // The key is released at 1510, 1500 samples after it was pressed, and each copy ends
            // as much later as it started. 1500 is longer than the widest spread, 3 * 441 = 1323,
            // so all note-ons come before the first note-off and the two lists can simply be
            // joined.
            for (uint32_t t : c.times) off_times.push_back(t + 1500);
            const auto offs = Copies(OFF, 0, off_times, c.channels);
            expected.insert(expected.end(), offs.begin(), offs.end());
            // With the 10 ms spread the last note-off falls at 1333 + 1500 = 2833, beyond the
            // default 1536 samples, so this run takes 48 * 64 = 3072.
            EXPECT_EQ(Play(s, {{10, {0x92, 60, 100}}, {1510, {0x82, 60, 0}}}, c.rate, 48 * kBlock).out, expected);
        }
    }
}

TEST(NoteMemory, EachInstanceKeepsItsOwnSpreadAtItsOwnRate)
{
    // An instance opened at another rate afterwards leaves this one's
    // spread as it was.
    MidiRig first(44100.0f, kBlock);
    ug_base* m = first.Add(MakeModule(kId));
    ASSERT_NE(m, nullptr);
    first.FeedMidi(m, PN_MIDI_IN);
    first.CollectMidi(m, PN_MIDI_OUT);
    first.SetValue(m, PN_UNISON, u"2");
    first.SetValue(m, PN_SPREAD, u"10");
    first.Start();
    // The order matters: the second rig is opened and run after the first has started but before
    // the first plays. At 8000 Hz a 10 ms spread would be 80 samples, so state shared between
    // instances would move the copy from 451 to 90.
    MidiRig second(8000.0f, kBlock);
    second.Add(MakeModule(kId));
    second.Start();
    second.Run(kBlock);
    const auto out = first.Run(8 * kBlock, {{10, {ON, 60, 100}}}, {kBlock});
    EXPECT_EQ(out, (std::vector<TimedMessage>{{10, {ON, 60, 100}}, {451, {0x91, 60, 100}}}));
}

TEST(NoteMemory, TheVolumeOutputLowersTheLevelForTheCopies)
{
    struct Case {
        const char16_t* voices;
        const char16_t* mode;  // Peak, Energy, Off
        // Expected level for n voices: Peak gives 1 / n, and the Energy figures fit 1 - (1 - 1 /
        // n)^2. For n = 4 that is 1 - 0.5625 = 0.4375. Off stays at 1.
        float level;
    };
    const Case kCases[] = {{u"1", u"0", 1.0f},  {u"2", u"0", 0.5f},    {u"2", u"1", 0.75f},
                           {u"4", u"0", 0.25f}, {u"4", u"1", 0.4375f}, {u"4", u"2", 1.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(CString(c.voices).ToUtf8() + " " + CString(c.mode).ToUtf8());
        // No notes are played, since the level follows from the settings alone and must hold from
        // the first sample to the last.
        const Played r = Play({{PN_UNISON, c.voices}, {PN_VOLUME_MODE, c.mode}}, {});
        ASSERT_FALSE(r.volume.empty());
        EXPECT_FLOAT_EQ(r.volume.front(), c.level);
        EXPECT_FLOAT_EQ(r.volume.back(), c.level);
    }
}

TEST(NoteMemory, ARiseOfResetForgetsEveryNoteAndSendsAllNotesOff)
{
    MidiRig rig(44100.0f, kBlock);
    ug_base* m = rig.Add(MakeModule(kId));
    ASSERT_NE(m, nullptr);
    // Reset rises from 0 V to 5 V at the second block.
    auto* reset = rig.Add(new ug_test_signal());
    reset->Static(0.0f, kBlock).Static(0.5f, kBlock);
    rig.Harness().Connect(reset, ug_test_signal::PN_OUT, m, PN_RESET);
    rig.FeedMidi(m, PN_MIDI_IN);
    rig.CollectMidi(m, PN_MIDI_OUT);
    // Mono makes a remembered note visible: if 60 were still known, the start of 64 would also
    // send a note-off for 60.
    rig.SetValue(m, PN_MONO, kMonoOn);
    rig.Start();
    std::vector<TimedMessage> expected = {{10, {ON, 60, 100}}};
    // Controller 123 is expected on all 16 channels at the moment of the rise, not just on the
    // module's own channel, and no separate note-off for 60 comes with it.
    for (uint8_t c = 0; c < 16; ++c) expected.push_back({kBlock, {static_cast<uint8_t>(0xB0 | c), 123, 0}});
    // Note 60 is forgotten: a new note starts without ending it.
    expected.push_back({kBlock + 20, {ON, 64, 90}});
    EXPECT_EQ(rig.Run(4 * kBlock, {{10, {ON, 60, 100}}, {kBlock + 20, {ON, 64, 90}}}, {kBlock}), expected);
}

}  // namespace
