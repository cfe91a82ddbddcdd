/*
 * Tests that parameter values turn into the right MIDI bytes on their way to the host. OutRig
 * wires an automator output to a host MIDI output and runs one block; a test then sends something
 * and runs a further block, whose MIDI it compares byte for byte. MIDI is collected while a block
 * is processed, so the send has to come before it. BuildSysex is tested directly, without a rig.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ug_vst_out.h"
#include "parameters/AutomationId.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "testkit/EngineHarness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Automator output -> host MIDI out, with a patch automator for its
// "Send All On Patch Change" setting.
struct OutRig {
    OutRig()
    {
        automator = h.Add(new ug_patch_automator());
        out = h.Add(new ug_patch_automator_out());
        out->patch_automator = automator;
        auto* vst_out = h.AddVstOut(1);
        h.Connect(out, ug_patch_automator_out::PN_MIDI_OUT, vst_out, ug_vst_out::PN_MIDI_IN);
        h.Start();
        // What the first block sends is thrown away, so the tests see just the MIDI they cause.
        Block();
    }
    // One host block; the MIDI that reached the host in it.
    std::vector<HostMidiMessage> Block(int frames = 64)
    {
        AudioChannels in(1, std::vector<float>(static_cast<size_t>(frames))), outputs = in;
        std::vector<HostMidiMessage> midi;
        h.ProcessBlock(in, outputs, frames, {}, &midi);
        return midi;
    }
    std::vector<Bytes> SentBytes()
    {
        std::vector<Bytes> r;
        for (auto& m : Block()) r.push_back(m.bytes);
        return r;
    }

    EngineHarness h;
    ug_patch_automator* automator;
    ug_patch_automator_out* out;
};

struct AutomationCase {
    const char* what;
    int32_t id;
    float x;
    int16_t channel;
    const char16_t* sysex;
    std::vector<Bytes> expected;
};

TEST(PatchAutomatorOut, EachControllerTypeSendsItsBytes)
{
    // Controllers scale by 127 and cut off: 0.5 gives 63.5, sent as 0x3F. The 14-bit value for 0.5
    // is 8192, split into 0x40 and 0x00; pitch bend sends the low half first. NRPN 300 is 2 * 128
    // + 44, hence 0x02 and 0x2C. Channels count from 0, so 1 gives status 0xB1. The checksum
    // covers 40 00 7F 7F: the sum 318 leaves 62 modulo 128, and 128 - 62 is 0x42.
    const std::vector<AutomationCase> cases = {
        {"CC 7 at 0.5 gives 63", MakeAutomationId(AT_CONTROL_CHANGE, 7), 0.5f, 0, u"", {{0xB0, 0x07, 0x3F}}},
        {"CC 7 at 1.0 gives 127", MakeAutomationId(AT_CONTROL_CHANGE, 7), 1.0f, 0, u"", {{0xB0, 0x07, 0x7F}}},
        {"NRPN 300 at 1.0 on channel 2",
         MakeAutomationId(AT_NRPN, 300),
         1.0f,
         1,
         u"",
         {{0xB1, 0x63, 0x02}, {0xB1, 0x62, 0x2C}, {0xB1, 0x06, 0x7F}}},
        {"RPN 0 at 0.5",
         MakeAutomationId(AT_RPN, 0),
         0.5f,
         0,
         u"",
         {{0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x40}}},
        {"system exclusive with value and checksum",
         MakeAutomationId(AT_SYSEX),
         1.0f,
         0,
         u"F0 41 10 42 12 40 00 7F vv SS F7",
         {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}}},
        {"system exclusive with channel nibble and 14-bit halves",
         MakeAutomationId(AT_SYSEX),
         0.5f,
         3,
         u"F0 Bm MM LL F7",
         {{0xF0, 0xB3, 0x40, 0x00, 0xF7}}},
        {"pitch bend centre", MakeAutomationId(AT_PITCH_BEND), 0.5f, 0, u"", {{0xE0, 0x00, 0x40}}},
        {"pitch bend top on channel 16", MakeAutomationId(AT_PITCH_BEND), 1.0f, 15, u"", {{0xEF, 0x7F, 0x7F}}},
        {"channel pressure", MakeAutomationId(AT_CHANNEL_PRESSURE), 1.0f, 0, u"", {{0xD0, 0x7F}}},
        {"key pressure of key 60", MakeAutomationId(AT_VOICE_AFTERTOUCH, 60), 1.0f, 2, u"", {{0xA2, 0x3C, 0x7F}}},
        {"host tempo sends nothing", MakeAutomationId(AT_TIME_BPM), 1.0f, 0, u"", {}},
        {"voice gate sends nothing", MakeAutomationId(AT_VOICE_GATE, 60), 1.0f, 0, u"", {}},
        {"no automation sends nothing", -1, 1.0f, 0, u"", {}},
    };
    for (const auto& c : cases) {
        // A new rig per case keeps the clock and any queued message of one case out of the next.
        OutRig rig;
        rig.out->SetMidiChannel(c.channel);
        rig.out->SendAutomation(c.x, c.id, c.sysex, false);
        EXPECT_EQ(rig.SentBytes(), c.expected) << c.what;
    }
}

TEST(PatchAutomatorOut, SysexTextEdges)
{
    uint8_t out[ug_patch_automator_out::kMaxSysexBytes + 8] = {};
    // Lower-case hex and punctuation are skipped; a final half byte is not sent.
    EXPECT_EQ(ug_patch_automator_out::BuildSysex(u"F0 ab,41 7", 0, 0, 0, out), 2);
    EXPECT_EQ(out[0], 0xF0);
    EXPECT_EQ(out[1], 0x41);
    // A checksum before the sixth byte covers nothing.
    EXPECT_EQ(ug_patch_automator_out::BuildSysex(u"F0SS", 0, 0, 0, out), 2);
    EXPECT_EQ(out[1], 0x00);
    // Building stops after 64 bytes.
    std::u16string longText;
    for (int i = 0; i < 100; ++i) longText += u"12";
    EXPECT_EQ(ug_patch_automator_out::BuildSysex(longText, 0, 0, 0, out), ug_patch_automator_out::kMaxSysexBytes);
}

TEST(PatchAutomatorOut, SweepSendsOnlyWithSendAllOn)
{
    OutRig rig;
    const int32_t cc1 = MakeAutomationId(AT_CONTROL_CHANGE, 1);
    // The last argument marks the value as part of a sweep. With the setting off, as it is at
    // first, such a value is dropped, while the cases above pass false and are sent regardless.
    rig.out->SendAutomation(1.0f, cc1, u"", true);
    EXPECT_TRUE(rig.SentBytes().empty());
    rig.automator->SetSendAllOnPatchChange(true);
    rig.out->SendAutomation(1.0f, cc1, u"", true);
    EXPECT_EQ(rig.SentBytes(), (std::vector<Bytes>{{0xB0, 0x01, 0x7F}}));
}

TEST(PatchAutomatorOut, ProgramChangeAlwaysOnChannelOne)
{
    OutRig rig;
    // Channel 5 would give status 0xC5; the expected 0xC0 shows that program changes do not use
    // the setting.
    rig.out->SetMidiChannel(5);
    rig.out->SendProgramChange(20);
    EXPECT_EQ(rig.SentBytes(), (std::vector<Bytes>{{0xC0, 20}}));
}

TEST(PatchAutomatorOut, EarlierControllerMessageIsDropped)
{
    OutRig rig;
    // Timestamps are absolute engine clocks, so the offset is added to the clock at the block's
    // start; the host sees the offset alone, 30.
    const uint32_t now = rig.out->sample_clock;
    rig.out->SendController(now + 30, 7, 0, 1.0f);
    rig.out->SendController(now + 10, 8, 0, 1.0f);
    const auto midi = rig.Block();
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_EQ(midi[0].bytes, (Bytes{0xB0, 0x07, 0x7F}));
    EXPECT_EQ(midi[0].delta, 30);
}

TEST(PatchAutomatorOut, NegativeControllerSendsNothing)
{
    OutRig rig;
    rig.out->SendController(rig.out->sample_clock, -1, 0, 1.0f);
    EXPECT_TRUE(rig.SentBytes().empty());
}

}  // namespace
