/*
 * Checks how the chain behind ug_midi_to_cv is copied into voices, and how notes wake and retire
 * them. A VoiceRig is given polyphony and reserve, has its voices after Start, and returns the
 * output of each block. The output carries the key's pitch while the gate is open and zero
 * otherwise, so gate edges can be located to the sample. Voice states and the master's run list
 * show which modules are being processed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ug_adder2.h"
#include "engine/ug_voice_monitor.h"
#include "engine/ug_voice_mute.h"
#include "engine/ug_vst_out.h"
#include "testkit/VoiceRig.h"

namespace {

using R = VoiceRig;
using CV = ug_midi_to_cv;

// Takes a pin's default from the module's own pin list, or returns -1 if no pin has the name.
// Narrowing the text unit by unit is enough for digits; std::stoi throws if the text does not
// start with a number.
int DefaultOf(ug_base& m, std::u16string_view name)
{
    PinList pins;
    m.ListPins(pins);
    for (const PinDescription& d : pins)
        if (std::u16string_view(d.name) == name) {
            const std::u16string_view text(d.default_text);
            return std::stoi(std::string(text.begin(), text.end()));
        }
    return -1;
}

// Objects of classes derived from T are counted too, since dynamic_cast accepts them.
template <class T>
int Count(const Voice* v)
{
    return static_cast<int>(
        std::count_if(v->modules.begin(), v->modules.end(), [](ug_base* m) { return dynamic_cast<T*>(m) != nullptr; }));
}

TEST(Polyphony, DefaultsOfMidiToCvMakeNineVoicesEachWithItsOwnChain)
{
    CV probe;
    const int polyphony = DefaultOf(probe, u"Polyphony");
    const int reserve = DefaultOf(probe, u"Polyphony Reserve");
    ASSERT_EQ(polyphony, 6);
    ASSERT_EQ(reserve, 3);
    R rig(polyphony, reserve);
    rig.Start();
    ASSERT_EQ(rig.VoiceCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const Voice* v = rig.GetVoice(i);
        EXPECT_EQ(v->voice_number, i);
        ASSERT_NE(dynamic_cast<CV*>(v->note_source), nullptr) << i;
        EXPECT_EQ(Count<ug_test_vca>(v), 1) << i;
        EXPECT_EQ(Count<ug_voice_mute>(v), 1) << i;
        EXPECT_EQ(Count<ug_voice_monitor>(v), 1) << i;
        // Voice 0 is left out, as only the later voices are expected to be clones of the rig's own
        // module.
        if (i > 0) {
            EXPECT_EQ(v->note_source->GetCloneOriginal(), rig.cv);
        }
    }
    // All nine voices meet in one adder in front of the shared output.
    UPlug* in = rig.h.VstOut()->GetPlug(ug_vst_out::PN_FIRST_AUDIO);
    ASSERT_EQ(in->connectors.size(), 1u);
    auto* adder = dynamic_cast<ug_adder2*>(in->connectors[0]->from->owner);
    ASSERT_NE(adder, nullptr);
    // The adder's plug count includes one that is not a voice input, so nine voices make ten
    // plugs.
    EXPECT_EQ(adder->GetPlugCount() - 1, 9);
}

TEST(Polyphony, OneVoiceOrLessMakesNoCopies)
{
    // The sums are 1, 0 and 1, so even a polyphony of zero without reserve leaves one voice.
    for (auto [poly, reserve] : {std::pair{1, 0}, std::pair{0, 0}, std::pair{0, 1}}) {
        R rig(poly, reserve);
        rig.Start();
        EXPECT_EQ(rig.VoiceCount(), 1) << poly << "+" << reserve;
    }
}

TEST(Polyphony, GateRisesThreeSamplesAfterNoteOnWithTheKeysPitch)
{
    for (int key : {0, 21, 60, 69, 100, 127}) {
        R rig(6, 3);
        rig.Start();
        rig.Idle(4);
        const int delta = 10;
        const std::vector<float> out = rig.Block({R::On(key, 100, delta)});
        // With offset 10 the output is zero up to sample 10 + kGateDelay - 1 and stands at the
        // full pitch from the next sample on, with no ramp between.
        for (int i = 0; i < delta + CV::kGateDelay; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << key << " @" << i;
        for (int i = delta + CV::kGateDelay; i < R::kBlock; ++i)
            ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], R::PitchOf(key)) << key << " @" << i;
    }
}

TEST(Polyphony, GateFallsThreeSamplesAfterNoteOff)
{
    R rig(6, 3);
    rig.Start();
    rig.Block({R::On(60)});
    const std::vector<float> out = rig.Block({R::Off(60, 20)});
    for (int i = 0; i < 20 + CV::kGateDelay; ++i) ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], R::PitchOf(60)) << i;
    for (int i = 20 + CV::kGateDelay; i < R::kBlock; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
}

TEST(Polyphony, ReleasedSilentVoicesLeaveTheRunList)
{
    R rig(6, 3);
    rig.Start();
    rig.Idle(8);
    // Voices that never sounded retire as well; what stays is shared.
    for (int i = 0; i < rig.VoiceCount(); ++i) EXPECT_EQ(rig.GetVoice(i)->state, VOICE_SUSPENDED) << i;
    // The length with every voice suspended. Returning to it at the end shows that the notes left
    // no module behind in the list.
    const int quiet = rig.h.Master().RunListLength();

    rig.Block({R::On(60), R::On(64)});
    std::vector<Voice*> playing;
    for (int i = 0; i < rig.VoiceCount(); ++i)
        if (rig.GetVoice(i)->state == VOICE_ACTIVE) playing.push_back(rig.GetVoice(i));
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_GT(rig.h.Master().RunListLength(), quiet);
    for (Voice* v : playing)
        for (ug_base* m : v->modules)
            if (m->flags & UGF_POLYPHONIC) {
                // A polyphonic module of a playing voice may be missing from the run list only if
                // it is idle.
                EXPECT_TRUE(rig.h.Master().IsInRunList(m) || m->IsIdle()) << m->GetClassName();
            }

    rig.Block({R::Off(60), R::Off(64)});
    // Release alone does not suspend a voice at once; these blocks give it time to fall silent and
    // retire.
    rig.Idle(4);
    for (Voice* v : playing) {
        EXPECT_EQ(v->state, VOICE_SUSPENDED);
        for (ug_base* m : v->modules) EXPECT_FALSE(rig.h.Master().IsInRunList(m)) << m->GetClassName();
    }
    EXPECT_EQ(rig.h.Master().RunListLength(), quiet);
    const std::vector<float> out = rig.Block();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

}  // namespace
