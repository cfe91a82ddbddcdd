// The MIDI routing libraries in the headless engine: channel merge and the
// two A/B switches, timed input against timed output, and each sleeping
// between messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/MidiRig.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using library_test::MakeModule;
using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

// Most cases here play one shared list, kPlayed, into a fresh rig for each pin setting and compare
// the entire output. The merge test works out the expected status bytes from its table, while both
// switch tests expect either an exact copy of the list or nothing. One routing table serves both
// switches, because its two flags describe ports A and B whichever side of the switch they are on.
constexpr int kBlock = 64;

// The offsets fall in three different blocks of 64, so a module that lost the position of a block
// would fail. Nibbles 4 and 15 give the merge two different channels, and 0xF8 is a message with
// no channel at all.
const std::vector<TimedMessage> kPlayed = {
    {3, {0x94, 60, 100}}, {70, {0xB4, 7, 90}}, {71, {0xF8}}, {130, {0x84, 60, 0}}, {140, {0x9F, 61, 5}}};

TEST(ChannelMerge, EachChannelMessageLeavesOnTheAndOfItsChannelAndTheSelection)
{
    enum Pin { PN_MIDI_IN, PN_CHANNEL, PN_MIDI_OUT };
    struct Case {
        const char16_t* selection;  // value 0 to 15: channels 1 to 16
        uint8_t channel_of_4;       // where channel 5 (nibble 4) goes
        uint8_t channel_of_15;      // where channel 16 goes
    };
    // The nibble that leaves is the AND of the message's and the value's:
    // with value 5, nibble 4 stays 4 and nibble 15 becomes 5.
    const Case kCases[] = {{u"0", 0, 0}, {u"5", 4, 5}, {u"1", 0, 1}, {u"2", 0, 2}, {u"15", 4, 15}};
    // Each selection gets its own engine, so the value is in place before Start.
    for (const Case& c : kCases) {
        SCOPED_TRACE(CString(c.selection).ToUtf8());
        MidiRig rig(44100.0f, kBlock);
        ug_base* m = rig.Add(MakeModule(u"Midi_All_Channels_to_One_QJ2006"));
        ASSERT_NE(m, nullptr);
        rig.FeedMidi(m, PN_MIDI_IN);
        rig.CollectMidi(m, PN_MIDI_OUT);
        rig.SetValue(m, PN_CHANNEL, c.selection);
        rig.Start();
        const auto out = rig.Run(4 * kBlock, kPlayed, {kBlock});
        // The OR of two bytes is an int, which the braced byte lists below would refuse as
        // narrowing; hence the cast.
        const auto on = [](uint8_t status, uint8_t channel) { return static_cast<uint8_t>(status | channel); };
        // Only the low nibble of a channel message changes. 0xF8 is expected whole: its low nibble
        // is part of the message type, and masking it with 5 would turn it into 0xF0.
        const std::vector<TimedMessage> expected = {{3, {on(0x90, c.channel_of_4), 60, 100}},
                                                    {70, {on(0xB0, c.channel_of_4), 7, 90}},
                                                    {71, {0xF8}},
                                                    {130, {on(0x80, c.channel_of_4), 60, 0}},
                                                    {140, {on(0x90, c.channel_of_15), 61, 5}}};
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(m->IsIdle());
    }
}

TEST(ChannelMerge, ValueFiveSendsChannelFourOutOnChannelTwo)
{
    // Channel 4 is nibble 3; 3 AND 5 = 1, channel 2.
    MidiRig rig(44100.0f, kBlock);
    ug_base* m = rig.Add(MakeModule(u"Midi_All_Channels_to_One_QJ2006"));
    // Pins 0, 1 and 2 are the input, the selection and the output, as in the enum of the test
    // above.
    rig.FeedMidi(m, 0);
    rig.CollectMidi(m, 2);
    rig.SetValue(m, 1, u"5");
    rig.Start();
    const auto out = rig.Run(kBlock, {{10, {0x93, 64, 80}}}, {kBlock});
    EXPECT_EQ(out, (std::vector<TimedMessage>{{10, {0x91, 64, 80}}}));
}

// Select: A 0, B 1, A+B 2, Off 3.
struct Routing {
    const char16_t* select;
    bool first;   // out A (one to two) or in A passes (two to one)
    bool second;  // out B or in B passes
};
const Routing kRoutings[] = {{u"0", true, false}, {u"1", false, true}, {u"2", true, true}, {u"3", false, false}};

TEST(MidiAbSwitch, OneToTwoSendsEachMessageToTheSelectedOutputs)
{
    enum Pin { PN_MIDI_IN, PN_SELECT, PN_OUT_A, PN_OUT_B };
    for (const Routing& r : kRoutings) {
        // A collected message does not say which output it came from, so each rig listens to one
        // output only.
        for (const int output : {PN_OUT_A, PN_OUT_B}) {
            SCOPED_TRACE(CString(r.select).ToUtf8() + " output " + std::to_string(output));
            MidiRig rig(44100.0f, kBlock);
            ug_base* m = rig.Add(MakeModule(u"ZT_MIDI-AB-Switch1->2 1.2+"));
            ASSERT_NE(m, nullptr);
            rig.FeedMidi(m, PN_MIDI_IN);
            rig.CollectMidi(m, output);
            rig.SetValue(m, PN_SELECT, r.select);
            rig.Start();
            const auto out = rig.Run(4 * kBlock, kPlayed, {kBlock});
            const bool passes = output == PN_OUT_A ? r.first : r.second;
            // An output that is not selected must stay silent for 0xF8 too; system messages get no
            // exception here.
            EXPECT_EQ(out, passes ? kPlayed : std::vector<TimedMessage>{});
            EXPECT_TRUE(m->IsIdle());
        }
    }
}

TEST(MidiAbSwitch, TwoToOnePassesTheSelectedInputs)
{
    enum Pin { PN_IN_A, PN_IN_B, PN_SELECT, PN_MIDI_OUT };
    for (const Routing& r : kRoutings) {
        // One input is fed per rig and the other gets nothing, so select 2 is checked for each
        // input alone, not for merging two streams.
        for (const int input : {PN_IN_A, PN_IN_B}) {
            SCOPED_TRACE(CString(r.select).ToUtf8() + " input " + std::to_string(input));
            MidiRig rig(44100.0f, kBlock);
            ug_base* m = rig.Add(MakeModule(u"mivosta MIDI 2->1 A/B Switch"));
            ASSERT_NE(m, nullptr);
            rig.FeedMidi(m, input);
            rig.CollectMidi(m, PN_MIDI_OUT);
            rig.SetValue(m, PN_SELECT, r.select);
            rig.Start();
            const auto out = rig.Run(4 * kBlock, kPlayed, {kBlock});
            // The same flags now describe inputs: with select 1, messages fed to A must vanish and
            // those fed to B must arrive.
            const bool passes = input == PN_IN_A ? r.first : r.second;
            EXPECT_EQ(out, passes ? kPlayed : std::vector<TimedMessage>{});
            EXPECT_TRUE(m->IsIdle());
        }
    }
}

}  // namespace
