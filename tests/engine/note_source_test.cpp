/*
 * Drives ug_midi_to_cv with raw MIDI messages and checks which notes play, how controllers are
 * decoded, and how bend, pressure and retuning reach the voices. Messages go into a block with a
 * sample offset, and the tests then look at the block's output or at the voices. State carries
 * over from block to block, so the order of the blocks matters. RecordingSource stands in for the
 * converter where just the hooks called by ug_notesource are of interest.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ug_module.h"
#include "engine/ug_vst_in.h"
#include "testkit/VoiceRig.h"

namespace {

using R = VoiceRig;
using CV = ug_midi_to_cv;
using Midi = std::vector<HostMidiMessage>;

// A voice counts only while it is active and its key is held, so one that is still active after
// its release is not playing.
bool Plays(const R& rig, int key)
{
    for (int i = 0; i < rig.VoiceCount(); ++i) {
        const Voice* v = rig.GetVoice(i);
        if (v->state == VOICE_ACTIVE && v->IsHeld() && v->key == key) return true;
    }
    return false;
}

TEST(NoteSource, ChannelFilter)
{
    struct Case {
        const char16_t* channel;
        uint8_t status;
        bool plays;
    };
    // The setting -1 lets notes through whatever their channel. Other settings count from 0 and
    // are compared with the low four bits of the status, so 4 matches 0x94.
    const Case cases[] = {
        {u"-1", 0x90, true}, {u"-1", 0x93, true}, {u"-1", 0x9F, true}, {u"4", 0x94, true},
        {u"4", 0x93, false}, {u"4", 0x90, false}, {u"15", 0x9F, true},
    };
    for (const Case& c : cases) {
        R rig(6, 3);
        rig.Set(ug_notesource::PN_CHANNEL, c.channel);
        rig.Start();
        rig.Block({{0, {c.status, 60, 100}}});
        EXPECT_EQ(Plays(rig, 60), c.plays) << std::hex << int(c.status);
    }
}

TEST(NoteSource, NoteOnWithVelocityZeroIsANoteOff)
{
    for (const HostMidiMessage& off : {HostMidiMessage{12, {0x90, 60, 0}}, R::Off(60, 12)}) {
        R rig(6, 3);
        rig.Start();
        rig.Block({R::On(60)});
        const std::vector<float> out = rig.Block({off});
        // The note ends at offset 12 and the gate falls kGateDelay samples later, so sample 12 +
        // kGateDelay - 1 is the last that sounds.
        EXPECT_FLOAT_EQ(out[12 + CV::kGateDelay - 1], R::PitchOf(60));
        EXPECT_EQ(out[12 + CV::kGateDelay], 0.0f);
        EXPECT_FALSE(Plays(rig, 60));
    }
}

TEST(NoteSource, RegisteredParameterZeroSetsTheChannelsBendRange)
{
    struct Case {
        const char* name;
        Midi midi;
        float range;
    };
    // Controllers 101 and 100 select the parameter, 6 gives whole semitones and 38 adds 128ths: 3
    // + 64 / 128 = 3.5. After a select by 99 and 98, data entry no longer reaches the bend range
    // until 101 and 100 are sent again. Cases that change nothing expect the starting range of 2.
    const Case cases[] = {
        {"RPN 0, data entry 12/0", {R::Cc(101, 0), R::Cc(100, 0), R::Cc(6, 12), R::Cc(38, 0)}, 12.0f},
        {"data entry with the fraction", {R::Cc(101, 0), R::Cc(100, 0), R::Cc(6, 3), R::Cc(38, 64)}, 3.5f},
        {"after an NRPN select data entry changes nothing", {R::Cc(99, 0), R::Cc(98, 0), R::Cc(6, 12)}, 2.0f},
        {"RPN 0 selected again after an NRPN", {R::Cc(99, 1), R::Cc(101, 0), R::Cc(100, 0), R::Cc(6, 7)}, 7.0f},
        {"another RPN", {R::Cc(101, 0), R::Cc(100, 1), R::Cc(6, 12)}, 2.0f},
    };
    for (const Case& c : cases) {
        R rig(6, 3);
        rig.Start();
        rig.Block(c.midi);
        ASSERT_NE(rig.cv->Bends(), nullptr);
        EXPECT_FLOAT_EQ((*rig.cv->Bends())[0].range, c.range) << c.name;
        // The range is kept for each channel: the messages change channel 0, so channel 1 must
        // stay at 2.
        EXPECT_FLOAT_EQ((*rig.cv->Bends())[1].range, 2.0f) << c.name;
    }
}

// A note source that records its hooks.
class RecordingSource : public ug_module<RecordingSource, ug_notesource> {
public:
    static constexpr const char* kClassName = "RecordingSource";
    static constexpr auto Pins() { return BasePins<RecordingSource>(); }
    void BankSelect(int channel, int bank) noexcept override { banks.push_back({channel, bank}); }
    void MidiProgramChange(int channel, int program) noexcept override { programs.push_back({channel, program}); }
    void OnMidiChannelChange() noexcept override { ++channel_changes; }
    std::vector<std::pair<int, int>> banks, programs;
    int channel_changes = 0;
};

TEST(NoteSource, BankSelectZeroOnChannelTenIsBank128)
{
    EngineHarness h(44100.0f, 64);
    auto* in = h.AddVstIn(0);
    auto* src = h.Add(new RecordingSource());
    h.AddVstOut(0);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, src, ug_notesource::PN_MIDI_IN);
    h.Start();
    AudioChannels none, out;
    // 0xB9 is channel index 9, the tenth, where bank 0 is reported as 128 but bank 5 stays 5. On
    // channel index 0, bank 0 stays 0.
    h.ProcessBlock(none, out, 64, {{0, {0xB9, 0, 0}}, {1, {0xB9, 0, 5}}, {2, {0xB0, 0, 0}}, {3, {0xC9, 17}}});
    EXPECT_EQ(src->banks, (std::vector<std::pair<int, int>>{{9, 128}, {9, 5}, {0, 0}}));
    EXPECT_EQ(src->programs, (std::vector<std::pair<int, int>>{{9, 17}}));
}

TEST(NoteSource, BendPressureAndRetuningReachTheVoices)
{
    R rig(6, 3);
    rig.Start();
    rig.Block({R::On(60), R::On(64, 100, 1)});
    // Full bend up with the range of 12: one octave over 1/60 s.
    rig.Block({{0, {0xE0, 0x7F, 0x7F}}});
    rig.Idle(14);
    // The bend value 0x3FFF lies 8191 steps above the centre 0x2000, just short of a full 8192.
    // Both voices are summed in the output, so the check below counts the bend twice.
    const float bend = 12.0f * (8191.0f / 8192.0f) / 120.0f;
    EXPECT_NEAR(rig.Block().back(), R::PitchOf(60) + R::PitchOf(64) + 2 * bend, 1e-5f);
    // Bytes 0x00 and 0x40 are the centre, 64 * 128 = 8192. The bend has to be back at zero because
    // the tuning check at the end expects unbent pitches.
    rig.Block({{0, {0xE0, 0x00, 0x40}}});
    rig.Idle(14);

    // Key pressure reaches only the voice of the key; channel pressure all.
    rig.Block({{0, {0xA0, 64, 127}}});
    // Reads sample 63 of the pin, well after a message at offset 0. The -1 for a key that no voice
    // holds lies outside the pressures tested, so it cannot pass for one.
    auto aftertouch = [&](int key) {
        for (int i = 0; i < rig.VoiceCount(); ++i)
            if (rig.GetVoice(i)->IsHeld() && rig.GetVoice(i)->key == key)
                return rig.NoteSource(i)->GetPlug(CV::PN_AFTERTOUCH)->GetSamplePointer()[63];
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(aftertouch(64), 1.0f);
    EXPECT_FLOAT_EQ(aftertouch(60), 0.0f);
    // A channel pressure of 0 must overwrite the 1.0 that key pressure has just set on key 64.
    rig.Block({{0, {0xD0, 0}}});
    EXPECT_FLOAT_EQ(aftertouch(64), 0.0f);

    // Single-note tuning change: key 60 now sounds as 62.
    rig.Block({{0, {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 60, 62, 0, 0, 0xF7}}});
    EXPECT_NEAR(rig.Block().back(), R::PitchOf(62) + R::PitchOf(64), 1e-5f);
}

TEST(NoteSource, ChangingTheChannelReleasesEveryNote)
{
    R rig(6, 3);
    rig.Start();
    rig.Block({R::On(60), R::On(67, 100, 2)});
    ASSERT_TRUE(Plays(rig, 60) && Plays(rig, 67));
    const int32_t channel = 3;
    // The rig is already running, so the channel changes through a pin event at the module's
    // current clock, which the next Block handles.
    rig.cv->QueuePinEvent(rig.cv->sample_clock, ug_notesource::PN_CHANNEL, DT_ENUM, &channel, 4);
    rig.Block();
    EXPECT_FALSE(Plays(rig, 60));
    EXPECT_FALSE(Plays(rig, 67));
    EXPECT_EQ(rig.cv->midi_channel, 3);
    // Notes on channel 0 are now refused, while 0x93 on channel 3 shows that the module can still
    // play after releasing everything.
    rig.Block({R::On(62)});
    EXPECT_FALSE(Plays(rig, 62));
    rig.Block({{0, {0x93, 62, 100}}});
    EXPECT_TRUE(Plays(rig, 62));
}

}  // namespace
