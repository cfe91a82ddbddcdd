// "MIDI Filter", "MIDI Adder2", "MIDI In" and "MIDI Out" in the headless
// engine: which messages pass which windows (every bound inclusive, the
// channel pins counting 1 to 16), merging, and the FIFO of "MIDI In".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ug_adder_midi.h"
#include "modules/midi/ug_midi_filter.h"
#include "modules/midi/ug_midi_in.h"
#include "modules/midi/ug_midi_out.h"
#include "testkit/MidiRig.h"

using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

namespace {

// The settings as pin texts, wide open by default, so that a case names only the bounds it
// narrows. Channels count from 1 here, unlike the "Controllers" channel pin, which counts from 0.
struct FilterSettings {
    const char16_t* channel_lo = u"1";
    const char16_t* channel_hi = u"16";
    const char16_t* note_lo = u"0";
    const char16_t* note_hi = u"127";
    const char16_t* velocity_lo = u"0";
    const char16_t* velocity_hi = u"127";
};

// One message sent through a filter with these settings, and whether it should come out.
struct FilterCase {
    const char* what;
    FilterSettings settings;
    std::vector<uint8_t> message;
    bool passes;
};

// The note window applies to note ons and note offs alike. The velocity window applies only to
// note ons above velocity 0, so a release always gets past it and cannot leave a note hanging. Key
// pressure, controllers and pitch bend meet the channel window alone, and system messages meet
// none. With lo 70 above hi 50 no note can satisfy both bounds, while a controller numbered 60
// still passes.
const FilterCase kFilterCases[] = {
    {"defaults: note on", {}, {0x90, 60, 100}, true},
    {"defaults: note on channel 16", {}, {0x9F, 0, 1}, true},
    {"defaults: controller", {}, {0xB3, 7, 100}, true},
    {"defaults: clock", {}, {0xF8}, true},
    {"channel 2 only: channel 2", {.channel_lo = u"2", .channel_hi = u"2"}, {0x91, 60, 100}, true},
    {"channel 2 only: channel 1", {.channel_lo = u"2", .channel_hi = u"2"}, {0x90, 60, 100}, false},
    {"channel 2 only: channel 3", {.channel_lo = u"2", .channel_hi = u"2"}, {0x92, 60, 100}, false},
    {"channel 2 only: controller of channel 3", {.channel_lo = u"2", .channel_hi = u"2"}, {0xB2, 1, 1}, false},
    {"channel 2 only: system message", {.channel_lo = u"2", .channel_hi = u"2"}, {0xFA}, true},
    {"channels 15..16: lower edge", {.channel_lo = u"15"}, {0x9E, 60, 100}, true},
    {"channels 15..16: below", {.channel_lo = u"15"}, {0x9D, 60, 100}, false},
    {"channels 1..15: upper edge", {.channel_hi = u"15"}, {0x8E, 60, 0}, true},
    {"channels 1..15: above", {.channel_hi = u"15"}, {0x8F, 60, 0}, false},
    {"velocity from 100: 99 dropped", {.velocity_lo = u"100"}, {0x90, 60, 99}, false},
    {"velocity from 100: 100 passes", {.velocity_lo = u"100"}, {0x90, 60, 100}, true},
    {"velocity from 100: note off passes", {.velocity_lo = u"100"}, {0x80, 60, 10}, true},
    {"velocity from 100: note on of velocity 0 passes", {.velocity_lo = u"100"}, {0x90, 60, 0}, true},
    {"velocity up to 64: 64 passes", {.velocity_hi = u"64"}, {0x90, 60, 64}, true},
    {"velocity up to 64: 65 dropped", {.velocity_hi = u"64"}, {0x90, 60, 65}, false},
    {"note 60 only: 60 passes", {.note_lo = u"60", .note_hi = u"60"}, {0x90, 60, 100}, true},
    {"note 60 only: 59 dropped", {.note_lo = u"60", .note_hi = u"60"}, {0x90, 59, 100}, false},
    {"note 60 only: note off of 61 dropped", {.note_lo = u"60", .note_hi = u"60"}, {0x80, 61, 0}, false},
    {"note 60 only: velocity-0 note on of 61 dropped", {.note_lo = u"60", .note_hi = u"60"}, {0x90, 61, 0}, false},
    {"note 60 only: key pressure on 61 passes", {.note_lo = u"60", .note_hi = u"60"}, {0xA0, 61, 50}, true},
    {"note 60 only: pitch bend passes", {.note_lo = u"60", .note_hi = u"60"}, {0xE0, 0, 64}, true},
    {"note 127 only: 127 passes", {.note_lo = u"127"}, {0x90, 127, 1}, true},
    {"note 0 only: 0 passes", {.note_hi = u"0"}, {0x90, 0, 1}, true},
    {"note 0 only: 1 dropped", {.note_hi = u"0"}, {0x90, 1, 1}, false},
    {"window lo above hi drops notes", {.note_lo = u"70", .note_hi = u"50"}, {0x90, 60, 100}, false},
    {"window lo above hi keeps controllers", {.note_lo = u"70", .note_hi = u"50"}, {0xB0, 60, 100}, true},
};

class MidiFilterWindows : public testing::TestWithParam<FilterCase> {};

// Sends a single message through a filter with the case's six bounds and compares the complete
// output.
TEST_P(MidiFilterWindows, PassesExactlyTheMessagesInsideItsWindows)
{
    const FilterCase& c = GetParam();
    MidiRig rig;
    auto* filter = rig.Add(new ug_midi_filter());
    rig.FeedMidi(filter, ug_midi_filter::PN_MIDI_IN);
    rig.CollectMidi(filter, ug_midi_filter::PN_MIDI_OUT);
    // Each of the six pins is set in every case, so the results rest on FilterSettings and not on
    // the module's own defaults.
    rig.SetValue(filter, ug_midi_filter::PN_CHANNEL_LO, c.settings.channel_lo);
    rig.SetValue(filter, ug_midi_filter::PN_CHANNEL_HI, c.settings.channel_hi);
    rig.SetValue(filter, ug_midi_filter::PN_NOTE_LO, c.settings.note_lo);
    rig.SetValue(filter, ug_midi_filter::PN_NOTE_HI, c.settings.note_hi);
    rig.SetValue(filter, ug_midi_filter::PN_VELOCITY_LO, c.settings.velocity_lo);
    rig.SetValue(filter, ug_midi_filter::PN_VELOCITY_HI, c.settings.velocity_hi);
    rig.Start();
    // The expected output is this same object: a passing message must keep its bytes and its
    // sample time of 300.
    const TimedMessage sent{300, c.message};
    const auto out = rig.Run(1024, {sent});
    // A blocked message has to vanish completely; an altered or late copy would fail here too.
    if (c.passes)
        EXPECT_EQ(out, std::vector<TimedMessage>{sent}) << c.what;
    else
        EXPECT_TRUE(out.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, MidiFilterWindows, testing::ValuesIn(kFilterCases),
                         [](const testing::TestParamInfo<FilterCase>& info) {
                             // The label with its punctuation replaced, as GoogleTest requires of
                             // a name: "channel 2 only: channel 1" becomes
                             // "channel_2_only__channel_1". Labels have to differ in more than
                             // punctuation.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return name;
                         });

TEST(MidiFilter, PassesSystemExclusiveWhateverTheChannelWindow)
{
    MidiRig rig;
    auto* filter = rig.Add(new ug_midi_filter());
    rig.FeedMidi(filter, ug_midi_filter::PN_MIDI_IN);
    rig.CollectMidi(filter, ug_midi_filter::PN_MIDI_OUT);
    // With channel 5 alone allowed, a filter that took the low half of 0xF0 for a channel would
    // read channel 1 and drop the message.
    rig.SetValue(filter, ug_midi_filter::PN_CHANNEL_LO, u"5");
    rig.SetValue(filter, ug_midi_filter::PN_CHANNEL_HI, u"5");
    rig.Start();
    const TimedMessage sysex{10, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}};
    EXPECT_EQ(rig.Run(512, {sysex}), std::vector<TimedMessage>{sysex});
}

TEST(MidiAdder, MergesTwoWiresInTimeOrder)
{
    MidiRig rig;
    // Two filters fed by the host, one per channel, merged by one adder.
    auto* first = rig.Add(new ug_midi_filter());
    auto* second = rig.Add(new ug_midi_filter());
    auto* adder = rig.Add(new ug_adder_midi());
    rig.FeedMidi(first, ug_midi_filter::PN_MIDI_IN);
    rig.FeedMidi(second, ug_midi_filter::PN_MIDI_IN);
    // The first filter passes channel 1 and the second channels 2 to 16. Their windows do not
    // overlap, so each message reaches the adder over exactly one wire and a duplicate would be
    // the adder's doing.
    rig.SetValue(first, ug_midi_filter::PN_CHANNEL_HI, u"1");
    rig.SetValue(second, ug_midi_filter::PN_CHANNEL_LO, u"2");
    // Both wires end at the same input pin; the adder has to merge whatever arrives there.
    rig.Harness().Connect(first, ug_midi_filter::PN_MIDI_OUT, adder, ug_adder_midi::PN_IN);
    rig.Harness().Connect(second, ug_midi_filter::PN_MIDI_OUT, adder, ug_adder_midi::PN_IN);
    rig.CollectMidi(adder, ug_adder_midi::PN_OUT);
    rig.Start();
    // The channels nest: the notes of channel 2 at 17 and 600 lie between those of channel 1 at 5
    // and 700. Passing on one wire after the other would break the order.
    const std::vector<TimedMessage> in{
        {5, {0x90, 60, 100}}, {17, {0x91, 62, 100}}, {600, {0x81, 62, 0}}, {700, {0x80, 60, 0}}};
    // Equal to the input as a whole, so nothing is lost, doubled, moved in time or swapped.
    EXPECT_EQ(rig.Run(1024, in, {256}), in);
}

TEST(MidiIn, SendsLateMessagesAtTheBlockStartInOrderAndKeepsLaterOnes)
{
    MidiRig rig(44100.0f, 64);
    auto* in = rig.Add(new ug_midi_in());
    rig.CollectMidi(in, ug_midi_in::PN_MIDI_DATA);
    rig.Start();
    // Moves the clock to 128, which puts the times 3 and 100 below in the past.
    rig.Run(128);
    const uint8_t a[] = {0x90, 60, 100};
    const uint8_t b[] = {0x80, 60, 0};
    const uint8_t c[] = {0xB0, 1, 2};
    in->WriteMessage(3, a, 3);    // late: due long ago
    in->WriteMessage(100, b, 3);  // late too
    in->WriteMessage(200, c, 3);  // in the next block
    // Runs samples 128 to 255 in blocks of 64, so the first block ends before 200 and the third
    // message has to wait in the FIFO for the second.
    const auto out = rig.Run(128, {}, {64});
    // The late messages both move to 128, the first sample that can still be played, in the order
    // they were written, so the note on stays ahead of its note off. The third keeps its own time.
    const std::vector<TimedMessage> expected{{128, {0x90, 60, 100}}, {128, {0x80, 60, 0}}, {200, {0xB0, 1, 2}}};
    EXPECT_EQ(out, expected);
}

TEST(MidiIn, SleepsWithAnEmptyFifoAndWakesForAMessage)
{
    MidiRig rig(44100.0f, 64);
    auto* in = rig.Add(new ug_midi_in());
    rig.CollectMidi(in, ug_midi_in::PN_MIDI_DATA);
    rig.Start();
    // With nothing written, the module has to go to sleep during these 256 samples.
    rig.Run(256, {}, {64});
    EXPECT_TRUE(in->IsIdle());
    const uint8_t a[] = {0x90, 61, 1};
    // Due in the future, 44 samples after the present clock of 256.
    in->WriteMessage(300, a, 3);
    // Awake as soon as the message is written, before any further block runs. A module still
    // asleep would not be called to send it.
    EXPECT_FALSE(in->IsIdle());
    // Waking early does not send early: the message leaves at its own time, 300.
    EXPECT_EQ(rig.Run(128, {}, {64}), (std::vector<TimedMessage>{{300, {0x90, 61, 1}}}));
}

TEST(MidiOut, TakesMidiAndSendsNothing)
{
    MidiRig rig;
    auto* out = rig.Add(new ug_midi_out());
    rig.FeedMidi(out, ug_midi_out::PN_MIDI_IN);
    rig.Start();
    EXPECT_TRUE(rig.Run(1024, {{10, {0x90, 60, 100}}}).empty());
    // Having taken the message at sample 10, the module has nothing pending and sleeps again.
    EXPECT_TRUE(out->IsIdle());
}

}  // namespace
