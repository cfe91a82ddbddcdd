/*
 * Plays notes through small polyphonic graphs and checks the modules that sit where voices begin,
 * end or join. The tests build a graph on FourVoices or VoiceRig, start it, send the notes in one
 * block and read the output in a later one. Starting the engine makes the per-voice copies, so
 * connections and polyphony have to be set before it, while copies and monitors can only be looked
 * up in a voice's module list afterwards. The checks cover the summing and splitting of voices,
 * silence while a voice is suspended, and the one monitor each voice gets on the outputs that
 * leave it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ug_midi_to_cv.h"
#include "engine/ug_voice_monitor.h"
#include "engine/ug_voice_mute.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_voice_combiner.h"
#include "modules/utility/ug_voice_splitter.h"
#include "testkit/TestModules.h"
#include "testkit/VoiceRig.h"

namespace {

using CV = ug_midi_to_cv;

// VST Input -> "Midi to CV" (4 voices) -> Pitch through `middle` -> VST Output.
struct FourVoices {
    // The 64 is the block length; Block and the tests that read the last sample of a block rely on
    // it.
    FourVoices() : h(44100.0f, 64)
    {
        auto* in = h.AddVstIn(0);
        cv = h.Add(new CV());
        h.Connect(in, ug_vst_in::PN_MIDI_OUT, cv, ug_notesource::PN_MIDI_IN);
        h.Top().SetPolyphony(4);
        // No voices are held in reserve, so the container ends up with exactly four and voice
        // indices run from 0 to 3.
        h.Top().SetPolyphonyReserve(0);
    }
    // Runs one block and returns its audio. The notes reach the engine within this block, so the
    // tests call it once with notes and again with none, then read the second result.
    AudioChannels Block(const std::vector<HostMidiMessage>& midi, int channels)
    {
        AudioChannels none, out(static_cast<size_t>(channels), std::vector<float>(64));
        h.ProcessBlock(none, out, 64, midi);
        return out;
    }
    EngineHarness h;
    CV* cv = nullptr;
};

// As many notes as there are voices, all at different pitches, so every voice is in use and can be
// told from the others by its pitch.
std::vector<HostMidiMessage> FourNotes()
{
    return {VoiceRig::On(48), VoiceRig::On(55), VoiceRig::On(60), VoiceRig::On(67)};
}

TEST(VoiceModules, CombinerSumsEveryVoiceAndStaysSingle)
{
    FourVoices r;
    auto* vca = r.h.Add(new ug_test_vca());
    auto* combiner = r.h.Add(new ug_voice_combiner());
    auto* out = r.h.AddVstOut(1);
    r.h.Connect(r.cv, CV::PN_PITCH, vca, ug_test_vca::PN_SIGNAL);
    r.h.Connect(r.cv, CV::PN_GATE, vca, ug_test_vca::PN_GAIN);
    r.h.Connect(vca, ug_test_vca::PN_OUT, combiner, ug_adder2::PN_IN);
    r.h.Connect(combiner, ug_adder2::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    r.h.Start();
    // The combiner is where the voices join: a polyphonic one would be copied into each voice and
    // would have nothing to add up.
    EXPECT_EQ(combiner->flags & UGF_POLYPHONIC, 0u);
    // The plug that is subtracted is the output.
    EXPECT_EQ(combiner->GetPlugCount() - 1, 4);  // one input per voice
    r.Block(FourNotes(), 1);
    const AudioChannels o = r.Block({}, 1);
    // The sum of all four pitches. A voice that is missing or counted twice moves the result far
    // beyond the tolerance.
    const float sum = VoiceRig::PitchOf(48) + VoiceRig::PitchOf(55) + VoiceRig::PitchOf(60) + VoiceRig::PitchOf(67);
    EXPECT_NEAR(o[0].back(), sum, 1e-5f);
}

TEST(VoiceModules, SplitterSendsVoiceNToOutputNPlusOne)
{
    FourVoices r;
    // Asks for two copies of the output pin, fewer than there are voices, so that voices without
    // an output of their own occur as well.
    auto* split = r.h.Add(new ug_voice_splitter(), 2, DR_OUT);
    auto* out = r.h.AddVstOut(2);
    r.h.Connect(r.cv, CV::PN_PITCH, split, ug_voice_splitter::PN_INPUT);
    r.h.Connect(split, 1, out, ug_vst_out::PN_FIRST_AUDIO);
    r.h.Connect(split, 2, out, ug_vst_out::PN_FIRST_AUDIO + 1);
    r.h.Start();
    ASSERT_EQ(r.h.Top().VoiceCount(), 4);
    r.Block(FourNotes(), 2);
    const AudioChannels o = r.Block({}, 2);
    for (int v = 0; v < 4; ++v) {
        // Each voice has its own copy of the splitter, found by type in the voice's module list.
        auto* s = dynamic_cast<ug_voice_splitter*>(
            *std::find_if(r.h.Top().GetVoice(v)->modules.begin(), r.h.Top().GetVoice(v)->modules.end(),
                          [](ug_base* m) { return dynamic_cast<ug_voice_splitter*>(m) != nullptr; }));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Position(), v);
        // Voices 0 and 1 write to plugs 1 and 2, since plug 0 is the input. Voices 2 and 3 have no
        // plug left and report -2.
        EXPECT_EQ(s->OwnOutputIndex(), v < 2 ? v + 1 : -2);
    }
    // The expected pitch comes from the key the voice holds, so the test does not depend on which
    // voice was given which note.
    EXPECT_FLOAT_EQ(o[0].back(), VoiceRig::PitchOf(r.h.Top().GetVoice(0)->key));
    EXPECT_FLOAT_EQ(o[1].back(), VoiceRig::PitchOf(r.h.Top().GetVoice(1)->key));
}

TEST(VoiceModules, MuteHoldsZeroWhileItsVoiceIsSuspended)
{
    VoiceRig rig(2, 0);
    rig.Start();
    rig.Block({VoiceRig::On(60)});
    // Finds the voice that took the note by its state, because the allocator is free to choose
    // either.
    int v = -1;
    for (int i = 0; i < rig.VoiceCount(); ++i)
        if (rig.GetVoice(i)->IsHeld()) v = i;
    ASSERT_GE(v, 0);
    ug_voice_mute* mute = nullptr;
    for (ug_base* m : rig.GetVoice(v)->modules)
        if (auto* x = dynamic_cast<ug_voice_mute*>(m)) mute = x;
    ASSERT_NE(mute, nullptr);
    EXPECT_NE(mute->flags & UGF_VOICE_MUTE, 0u);
    // The pointer is kept across the following blocks, so each later read sees what the mute has
    // written by then.
    const float* s = mute->GetPlug(ug_voice_mute::PN_OUT)->GetSamplePointer();
    EXPECT_FLOAT_EQ(s[63], VoiceRig::PitchOf(60));
    rig.Block({VoiceRig::Off(60)});
    // The voice does not stop at the note-off itself; these idle blocks give it time to fall
    // silent and be suspended, which the next check requires.
    rig.Idle(4);
    ASSERT_EQ(rig.GetVoice(v)->state, VOICE_SUSPENDED);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(s[i], 0.0f);
    EXPECT_EQ(mute->GetPlug(ug_voice_mute::PN_OUT)->stream_state, ST_STOP);  // announced static
    // Playing again resumes the mute with the voice.
    rig.Block({VoiceRig::On(62)});
    rig.Block();
    // The new note may land in any voice, so every mute is searched for the pitch of note 62 in
    // the last sample of the block.
    bool passes = false;
    for (int i = 0; i < rig.VoiceCount(); ++i)
        for (ug_base* m : rig.GetVoice(i)->modules)
            if (auto* x = dynamic_cast<ug_voice_mute*>(m))
                passes = passes || x->GetPlug(ug_voice_mute::PN_OUT)->GetSamplePointer()[63] == VoiceRig::PitchOf(62);
    EXPECT_TRUE(passes);
}

TEST(VoiceModules, OneMonitorPerVoiceOnTheOutputThatLeavesIt)
{
    VoiceRig rig(3, 0);
    rig.Start();
    for (int i = 0; i < rig.VoiceCount(); ++i) {
        ug_voice_monitor* monitor = nullptr;
        int monitors = 0;
        for (ug_base* m : rig.GetVoice(i)->modules)
            if (auto* x = dynamic_cast<ug_voice_monitor*>(m)) {
                monitor = x;
                ++monitors;
            }
        ASSERT_EQ(monitors, 1) << i;
        EXPECT_EQ(monitor->GetVoice(), rig.GetVoice(i));
        // The monitor has to be copied with its voice, since it reports for that one voice only.
        EXPECT_NE(monitor->flags & UGF_POLYPHONIC, 0u);
        EXPECT_EQ(monitor->sort_order, 0);
        const UPlug* in = monitor->GetPlug(ug_voice_monitor::PN_IN);
        ASSERT_EQ(in->connectors.size(), 1u);
        // The monitor is fed by the mute, so it watches the signal at the point where it leaves
        // the voice.
        EXPECT_NE(dynamic_cast<ug_voice_mute*>(in->connectors[0]->from->owner), nullptr);
    }
}

// Returns null if the voice has no monitor, which callers have to check. A second monitor is
// reported as a failure, but the search goes on.
ug_voice_monitor* OnlyMonitor(const Voice* v)
{
    ug_voice_monitor* found = nullptr;
    for (ug_base* m : v->modules)
        if (auto* x = dynamic_cast<ug_voice_monitor*>(m)) {
            EXPECT_EQ(found, nullptr) << "a second monitor";
            found = x;
        }
    return found;
}

TEST(VoiceModules, TwoOutputsLeavingTheVoiceShareOneMonitor)
{
    FourVoices r;
    auto* a = r.h.Add(new ug_test_vca());
    auto* b = r.h.Add(new ug_test_vca());
    auto* out = r.h.AddVstOut(2);
    // Both VCAs get the same pitch and gate and differ only in the output they lead to, so the
    // voice is left at two separate plugs.
    for (ug_test_vca* g : {a, b}) {
        r.h.Connect(r.cv, CV::PN_PITCH, g, ug_test_vca::PN_SIGNAL);
        r.h.Connect(r.cv, CV::PN_GATE, g, ug_test_vca::PN_GAIN);
    }
    r.h.Connect(a, ug_test_vca::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    r.h.Connect(b, ug_test_vca::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
    r.h.Start();
    for (int i = 0; i < r.h.Top().VoiceCount(); ++i) {
        ug_voice_monitor* m = OnlyMonitor(r.h.Top().GetVoice(i));
        ASSERT_NE(m, nullptr);
        // One monitor with an input for each output leaving the voice. The plug that is subtracted
        // is not one of these inputs.
        EXPECT_EQ(m->GetPlugCount() - 1, 2) << i;
    }
}

TEST(VoiceModules, VoiceEndingInsideItselfIsWatchedAtItsLastOutput)
{
    // The gate feeds a per-voice probe whose output goes nowhere: nothing
    // leaves the voice, so the second pass watches the gate.
    FourVoices r;
    auto* probe = r.h.Add(new ug_test_probe());
    r.h.Connect(r.cv, CV::PN_GATE, probe, ug_test_probe::PN_IN);
    r.h.Start();
    // A precondition: were the probe not copied per voice, the gate would leave the voice at the
    // probe and the test would be about another case.
    ASSERT_NE(probe->flags & UGF_POLYPHONIC, 0u);
    for (int i = 0; i < r.h.Top().VoiceCount(); ++i) {
        ug_voice_monitor* m = OnlyMonitor(r.h.Top().GetVoice(i));
        ASSERT_NE(m, nullptr) << i;
        const UPlug* in = m->GetPlug(ug_voice_monitor::PN_IN);
        ASSERT_EQ(in->connectors.size(), 1u);
        // Compares with the gate plug of this voice's own note source, so a monitor wired to
        // another voice's gate would fail.
        EXPECT_EQ(in->connectors[0]->from, r.h.Top().GetVoice(i)->note_source->GetPlug(CV::PN_GATE));
    }
}

}  // namespace
