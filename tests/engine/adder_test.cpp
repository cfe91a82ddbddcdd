/*
 * Runs small engine graphs to check how signals and MIDI from several wires are merged into one.
 * The audio tests connect sources to an adder and on to a VST output, process blocks of 64 samples
 * and compare the output and the adder's idle state. The MIDI tests check the channel filter
 * directly, then send messages through two inputs into one MIDI adder. In each graph the
 * connections are made before the harness starts, and a few blocks are run before the results are
 * read.
 */
#include <gtest/gtest.h>

#include "engine/USampBlock.h"
#include "engine/ug_adder2.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

// Three static sources into one adder -> VST Output.
struct AdderRig {
    // Each string in volts gets its own gain module of factor 1, and all of them are wired to the
    // same adder input.
    explicit AdderRig(const std::vector<const char16_t*>& volts) : h(44100.0f, 64)
    {
        adder = h.Add(new ug_adder2());
        out = h.AddVstOut(1);
        h.Connect(adder, ug_adder2::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
        for (const char16_t* v : volts) {
            auto* g = h.Add(new ug_test_gain(1.0f));
            h.SetValue(g, ug_test_gain::PN_IN, v);
            h.Connect(g, ug_test_gain::PN_OUT, adder, ug_adder2::PN_IN);
            gains.push_back(g);
        }
        h.Start();
    }
    std::vector<float> Block()
    {
        // There is no audio input here, and the one output channel is as long as the host block.
        AudioChannels none, o(1, std::vector<float>(64));
        h.ProcessBlock(none, o, 64);
        return o[0];
    }
    EngineHarness h;
    ug_adder2* adder = nullptr;
    ug_vst_out* out = nullptr;
    std::vector<ug_test_gain*> gains;
};

TEST(FloatAdder2, StaticInputsSumAndSleep)
{
    AdderRig rig({u"1", u"2", u"3"});
    // One input plug for each of the three wires, and the output.
    EXPECT_EQ(rig.adder->GetPlugCount(), 4);
    std::vector<float> o = rig.Block();
    // More blocks give the adder time to pass on its constant result and go to sleep.
    for (int i = 0; i < 3; ++i) o = rig.Block();
    // 10 V is 1.0 in the samples, so 1 + 2 + 3 V gives 0.6.
    for (float v : o) EXPECT_FLOAT_EQ(v, 0.6f);
    EXPECT_TRUE(rig.adder->IsIdle());
    EXPECT_FLOAT_EQ(rig.adder->ConstantSum(), 0.6f);
    EXPECT_EQ(rig.adder->GetPlug(ug_adder2::PN_OUT)->stream_state, ST_STOP);  // after its static announcement
}

TEST(FloatAdder2, StreamingInputPlusConstant)
{
    EngineHarness h(44100.0f, 64);
    auto* in = h.AddVstIn(1);
    auto* out = h.AddVstOut(1);
    auto* adder = h.Add(new ug_adder2());
    auto* constant = h.Add(new ug_test_gain(1.0f));
    h.SetValue(constant, ug_test_gain::PN_IN, u"2");
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, adder, ug_adder2::PN_IN);
    h.Connect(constant, ug_test_gain::PN_OUT, adder, ug_adder2::PN_IN);
    h.Connect(adder, ug_adder2::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Start();
    AudioChannels input(1, std::vector<float>(64));
    // A ramp gives each sample its own value, so a shifted or repeated sample would show.
    for (int i = 0; i < 64; ++i) input[0][static_cast<size_t>(i)] = 0.01f * static_cast<float>(i);
    AudioChannels o(1, std::vector<float>(64));
    for (int b = 0; b < 3; ++b) h.ProcessBlock(input, o, 64);
    for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(o[0][static_cast<size_t>(i)], input[0][static_cast<size_t>(i)] + 0.2f);
    // One input still streams, so the adder has to keep running although the other is constant.
    EXPECT_FALSE(adder->IsIdle());

    // The static input drops to 0 V: the plain sum runs.
    UPlug* source = constant->GetPlug(ug_test_gain::PN_IN)->connectors[0]->from;
    source->GetSampleBlock()->Fill(0.0f, 64);
    source->TransmitState(h.Master().Position(), ST_STATIC);
    for (int b = 0; b < 3; ++b) h.ProcessBlock(input, o, 64);
    for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(o[0][static_cast<size_t>(i)], input[0][static_cast<size_t>(i)]);
}

TEST(MidiDevice, ChannelFilter)
{
    struct Case {
        int16_t channel;
        std::vector<uint8_t> bytes;
        bool passes;
    };
    const std::vector<uint8_t> sysex(10, 0x55);
    // A filter of -1 lets every channel through; otherwise the low four bits of the status byte
    // must match, so 0x92 passes filter 2 and 0x93 does not. Status bytes from 0xF0 up carry no
    // channel and pass. An empty message does not.
    const Case cases[] = {
        {-1, {0x93, 60, 1}, true},
        {2, {0x92, 60, 1}, true},
        {2, {0x93, 60, 1}, false},
        {2, {0xF8}, true},
        {2, {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}, true},
        {2, {0x95, 1, 2, 3}, false},  // largest inline form, other channel
        {2, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ug_midi_device::PassesChannel(c.channel, static_cast<int>(c.bytes.size()), c.bytes.data()), c.passes)
            << c.channel << " " << c.bytes.size();
}

TEST(MidiAdder2, MergesWiresInTimeOrder)
{
    EngineHarness h(44100.0f, 64);
    auto* in1 = h.AddVstIn(0);
    auto* in2 = h.Add(new ug_vst_in());
    auto* adder = h.Add(new ug_adder_midi());
    auto* out = h.AddVstOut(0);
    h.Connect(in1, ug_vst_in::PN_MIDI_OUT, adder, ug_adder_midi::PN_IN);
    h.Connect(in2, ug_vst_in::PN_MIDI_OUT, adder, ug_adder_midi::PN_IN);
    h.Connect(adder, ug_adder_midi::PN_OUT, out, ug_vst_out::PN_MIDI_IN);
    h.Start();
    AudioChannels none;
    std::vector<HostMidiMessage> got;
    h.ProcessBlock(none, none, 64, {}, &got);
    // The status is in the lowest byte: 0x7F4090 is sent as 90 40 7F. The earlier message enters
    // through the wire connected second, so merging in wire order would give the wrong result.
    in2->GetMidiOutput().SendShortMsg(h.Master().Position() + 3, 0x7F4090u);
    in1->GetMidiOutput().SendShortMsg(h.Master().Position() + 20, 0x004080u);
    h.ProcessBlock(none, none, 64, {}, &got);
    EXPECT_EQ(got, (std::vector<HostMidiMessage>{{3, {0x90, 0x40, 0x7F}}, {20, {0x80, 0x40, 0x00}}}));
    // A block with no new messages lets the adder go idle.
    h.ProcessBlock(none, none, 64, {}, &got);
    EXPECT_TRUE(adder->IsIdle());
}

}  // namespace
