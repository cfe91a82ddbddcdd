// "Drum Trigger": the drum map (with its alternative notes, the user notes
// tested first and the three hi-hat notes with their decay voltages), the
// timing of a hit (trigger 3 samples after the note, at least 20 ms long,
// retriggers), and the voices the drums play in.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "modules/midi/ug_drum_trigger.h"
#include "testkit/MidiRig.h"
#include "testkit/TestModules.h"

using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

namespace {

using D = ug_drum_trigger;
constexpr int kFrames = 8192;
// Time of the hit under test, late enough that the samples before it show the outputs at rest.
constexpr uint32_t kHit = 1000;

// A drum trigger with every drum output and "Hi Hat Decay" recorded; each
// drum's outputs feed recorders of their own, so every drum has a voice.
struct DrumRig {
    MidiRig rig{44100.0f, 64};
    D* drums = nullptr;
    // Keyed by pin number, so that Trigger, Velocity and Decay find a recorder through the
    // module's own pin table.
    std::map<int, ug_signal_recorder*> out;  // by pin

    // Sets the pins and connects the recorders before Start, because a drum whose outputs feed
    // nothing gets no voice and ignores its notes.
    explicit DrumRig(const std::vector<std::pair<int, const char16_t*>>& values = {})
    {
        drums = rig.Add(new D());
        rig.FeedMidi(drums, D::PN_MIDI_IN);
        // Three different voltages, so that the decay output tells which hi-hat note was played: 5
        // V reads 0.5, 3.5 V reads 0.35 and 2.5 V reads 0.25.
        rig.SetValue(drums, D::PN_OPEN_HH_DECAY, u"5");
        rig.SetValue(drums, D::PN_PEDAL_HH_DECAY, u"3.5");
        rig.SetValue(drums, D::PN_CLOSE_HH_DECAY, u"2.5");
        // Applied after the decay voltages above, so a test can replace those as well as set
        // further pins.
        for (const auto& [pin, text] : values) rig.SetValue(drums, pin, text);
        for (const D::DrumPins& d : D::kDrumPins) {
            out[d.trigger_pin] = rig.Record(drums, d.trigger_pin, kFrames);
            out[d.velocity_pin] = rig.Record(drums, d.velocity_pin, kFrames);
        }
        out[D::PN_HIHAT_DECAY] = rig.Record(drums, D::PN_HIHAT_DECAY, kFrames);
        rig.Start();
    }
    const std::vector<float>& Trigger(int drum) const
    {
        // at() rather than [], which would insert an empty entry for an unknown pin and cannot be
        // called on a const map.
        return out.at(D::kDrumPins[static_cast<size_t>(drum)].trigger_pin)->samples;
    }
    const std::vector<float>& Velocity(int drum) const
    {
        return out.at(D::kDrumPins[static_cast<size_t>(drum)].velocity_pin)->samples;
    }
    const std::vector<float>& Decay() const { return out.at(D::PN_HIHAT_DECAY)->samples; }
};

// The drums whose trigger rose anywhere.
std::vector<int> DrumsHit(const DrumRig& r)
{
    // Filled in ascending drum number, so callers can compare the result directly with an expected
    // list.
    std::vector<int> hit;
    for (int d = 0; d < D::kDrums; ++d)
        for (float v : r.Trigger(d))
            if (v > 0.0f) {
                hit.push_back(d);
                // Leaves the sample loop only: a drum is listed once however long its trigger
                // stays high, and the search goes on with the next drum.
                break;
            }
    return hit;
}

// These values index D::kDrumPins and are passed to VoiceGroup, so their order has to follow the
// module's table.
enum Drum { KICK, SNARE, HIHAT, COWBELL, TOM1, TOM2, TOM3, CLAP, CRASH, TAMB, RIDE, USER1, USER2, USER3, USER4 };

TEST(DrumTrigger, EveryNoteOfTheMapPlaysItsDrum)
{
    struct Case {
        int note;
        int drum;  // -1: none
    };
    // No user note is set in this test, so 62, 64, 70 and 37 are the notes the module's pins start
    // with.
    const Case cases[] = {
        {35, KICK},
        {36, KICK},
        {38, SNARE},
        {40, SNARE},
        {42, HIHAT},
        {44, HIHAT},
        {46, HIHAT},
        {56, COWBELL},
        {45, TOM1},
        {41, TOM1},
        {43, TOM1},
        {47, TOM2},
        {48, TOM2},
        {50, TOM3},
        {39, CLAP},
        {49, CRASH},
        {57, CRASH},
        {54, TAMB},
        {51, RIDE},
        {62, USER1},
        {64, USER2},
        {70, USER3},
        {37, USER4},
        // Notes 0 to 3 are the user drums' own keys.
        {0, USER1},
        {1, USER2},
        {2, USER3},
        {3, USER4},
        // No drum: an unmapped note below 58, and notes above it.
        {30, -1},
        {58, -1},
        {60, -1},
        {127, -1},
    };
    for (const Case& c : cases) {
        // A new rig for each note, so that no voice or held level from the previous case can count
        // as a hit.
        DrumRig r;
        // Sent on channel 10, while the other tests use channel 1 (0x90): the drums answer on
        // both.
        r.rig.Run(kFrames, {{kHit, {0x99, static_cast<uint8_t>(c.note), 127}}});
        // Compared as a whole list, so a note that also sets off a second drum fails, as does an
        // unmapped note that sets off any.
        const std::vector<int> expected = c.drum < 0 ? std::vector<int>{} : std::vector<int>{c.drum};
        EXPECT_EQ(DrumsHit(r), expected) << "note " << c.note;
    }
}

TEST(DrumTrigger, UserNotesAreTestedFirst)
{
    // Note 38 is the snare in the fixed map. With user drum 1 on the same note, that drum plays
    // and the snare stays silent.
    DrumRig r({{D::PN_USER1_NOTE, u"38"}});
    r.rig.Run(kFrames, {{kHit, {0x90, 38, 100}}});
    EXPECT_EQ(DrumsHit(r), std::vector<int>{USER1});
}

TEST(DrumTrigger, AHitRisesThreeSamplesLateAndLastsAtLeastTwentyMilliseconds)
{
    DrumRig r;
    // Well inside the minimum length: without it the trigger would fall at 1223, three samples
    // after this note off.
    constexpr uint32_t kOff = kHit + 220;  // 5 ms later
    r.rig.Run(kFrames, {{kHit, {0x90, 35, 127}}, {kOff, {0x80, 35, 0}}});
    const std::vector<float>& trig = r.Trigger(KICK);
    const int min_length = r.drums->MinTriggerLength();
    // 20 ms at 44100 Hz is 882 samples.
    ASSERT_EQ(min_length, 882);
    for (uint32_t i = 0; i < kFrames; ++i) {
        // The minimum counts from the note, not from the delayed rise: the trigger is high from
        // sample 1003 to 1881, which is 879 samples, and low again at 1882.
        const float expected = i >= kHit + 3 && i < kHit + 882 ? 1.0f : 0.0f;
        ASSERT_EQ(trig[i], expected) << "sample " << i;
    }
    // The velocity output glides over 4 samples to velocity / 127.
    const std::vector<float>& vel = r.Velocity(KICK);
    EXPECT_EQ(vel[kHit - 1], 0.0f);
    // A quarter of the way on the note's own sample. The full level arrives at kHit + 3, the very
    // sample on which the trigger rises, so a module reading velocity at the trigger sees the
    // final value.
    EXPECT_NEAR(vel[kHit], 0.25f, 1e-6f);
    EXPECT_NEAR(vel[kHit + 2], 0.75f, 1e-6f);
    EXPECT_EQ(vel[kHit + 3], 1.0f);
    // The note off does not reset the velocity; it holds until another hit.
    EXPECT_EQ(vel.back(), 1.0f);
}

TEST(DrumTrigger, ALateNoteOffEndsTheTriggerThreeSamplesAfterIt)
{
    DrumRig r;
    // The minimum length ended at kHit + 882, so here the note off alone decides the end: the
    // trigger falls at 4003.
    constexpr uint32_t kOff = kHit + 3000;
    r.rig.Run(kFrames, {{kHit, {0x90, 38, 64}}, {kOff, {0x80, 38, 0}}});
    const std::vector<float>& trig = r.Trigger(SNARE);
    EXPECT_EQ(trig[kHit + 3], 1.0f);
    EXPECT_EQ(trig[kOff + 2], 1.0f);
    EXPECT_EQ(trig[kOff + 3], 0.0f);
    EXPECT_NEAR(r.Velocity(SNARE).back(), 64.0f / 127, 1e-6f);
}

TEST(DrumTrigger, ARetriggerDropsThePendingOffAndRisesAgain)
{
    DrumRig r;
    // The first note off came at 1220 but waits for the minimum length to end at 1882, so it is
    // still pending when this second note arrives at 1441.
    constexpr uint32_t kSecond = kHit + 441;  // 10 ms later
    r.rig.Run(kFrames, {{kHit, {0x90, 35, 127}},
                        {kHit + 220, {0x80, 35, 0}},
                        {kSecond, {0x90, 35, 127}},
                        {kSecond + 100, {0x80, 35, 0}}});
    const std::vector<float>& trig = r.Trigger(KICK);
    EXPECT_EQ(trig[kSecond - 1], 1.0f);
    // The gap covers samples 1441 to 1443. Without it the trigger would stay high across both hits
    // and nothing downstream would see a new edge.
    EXPECT_EQ(trig[kSecond], 0.0f);  // low at the second hit
    EXPECT_EQ(trig[kSecond + 2], 0.0f);
    EXPECT_EQ(trig[kSecond + 3], 1.0f);  // high again 3 samples later
    EXPECT_EQ(trig[kHit + 882], 1.0f);   // the first hit's off was dropped
    EXPECT_EQ(trig[kSecond + 881], 1.0f);
    // The minimum length starts afresh from the second note: 1441 + 882 is 2323.
    EXPECT_EQ(trig[kSecond + 882], 0.0f);
}

TEST(DrumTrigger, EachHiHatNoteSetsItsDecay)
{
    struct Case {
        int note;
        float decay;
    };
    for (const Case& c : {Case{42, 0.25f}, Case{44, 0.35f}, Case{46, 0.5f}}) {
        DrumRig r;
        r.rig.Run(kFrames, {{kHit, {0x90, static_cast<uint8_t>(c.note), 100}}});
        EXPECT_EQ(r.Decay()[kHit - 1], 0.0f) << c.note;
        // The decay jumps to its value on the note's sample, without the glide of the velocity
        // output, and is there three samples before the trigger rises.
        EXPECT_EQ(r.Decay()[kHit], c.decay) << c.note;
        EXPECT_EQ(r.Decay().back(), c.decay) << c.note;
        EXPECT_EQ(DrumsHit(r), std::vector<int>{HIHAT}) << c.note;
    }
    // Another drum leaves the decay as it is.
    DrumRig r;
    // The pedal hi-hat sets 0.35 first, so that a kick which cleared or rewrote the decay would
    // show.
    r.rig.Run(kFrames, {{100, {0x90, 44, 100}}, {kHit, {0x90, 35, 100}}});
    EXPECT_EQ(r.Decay().back(), 0.35f);
}

TEST(DrumTrigger, AnUnchangedDecayIsAnnouncedOnlyOnce)
{
    // Built by hand instead of with DrumRig, because the decay output feeds a probe that logs
    // incoming events, not a recorder of samples.
    MidiRig rig(44100.0f, 64);
    auto* drums = rig.Add(new D());
    rig.FeedMidi(drums, D::PN_MIDI_IN);
    rig.SetValue(drums, D::PN_CLOSE_HH_DECAY, u"2.5");
    auto* probe = rig.Add(new ug_test_probe());
    rig.Harness().Connect(drums, D::PN_HIHAT_DECAY, probe, ug_test_probe::PN_IN);
    rig.Start();
    rig.Run(4096, {{1000, {0x90, 42, 100}}, {2000, {0x90, 42, 100}}});
    int announced = 0;
    for (const ug_test_probe::Entry& e : probe->log)
        if (e.kind == 's' && e.clock >= 1000) ++announced;
    EXPECT_EQ(announced, 1);
}

TEST(DrumTrigger, ADrumFeedingNothingIgnoresItsNotes)
{
    MidiRig rig(44100.0f, 64);
    auto* drums = rig.Add(new D());
    rig.FeedMidi(drums, D::PN_MIDI_IN);
    // The kick's trigger is the one drum output connected here.
    auto* kick = rig.Record(drums, D::PN_KICK_TRIG, kFrames);
    rig.Start();
    rig.Run(kFrames, {{100, {0x90, 38, 100}}, {kHit, {0x90, 35, 100}}});
    // -1 means no voice. The kick's group is 1, which is also the index of its voice in the
    // container, as the next test shows.
    EXPECT_EQ(drums->VoiceGroup(SNARE), -1);
    EXPECT_EQ(drums->VoiceGroup(KICK), 1);
    // The ignored snare note at 100 must not disturb the hit that follows it.
    EXPECT_EQ(kick->samples[kHit + 3], 1.0f);
}

TEST(DrumTrigger, ADrumFeedingOnlySharedModulesGetsAModuleForItsVoice)
{
    MidiRig rig(44100.0f, 64);
    auto* drums = rig.Add(new D());
    rig.FeedMidi(drums, D::PN_MIDI_IN);
    auto* shared = rig.Add(new ug_test_probe());
    // Set before Start, since the voices are already laid out once Start returns.
    shared->flags |= UGF_BARRIER;  // never copied per voice
    rig.Harness().Connect(drums, D::PN_KICK_TRIG, shared, ug_test_probe::PN_IN);
    rig.Start();
    ASSERT_EQ(drums->VoiceGroup(KICK), 1);
    ug_container& top = rig.Harness().Top();
    // Asserted, not expected, because the lines below reach into voice 1 and take its first
    // module.
    ASSERT_GE(top.VoiceCount(), 2);
    ASSERT_EQ(top.GetVoice(1)->modules.size(), 1u);
    ug_base* own = top.GetVoice(1)->modules.front();
    // The added module is marked polyphonic and has plugs, so the voice has something of its own
    // even though the drum feeds nothing but the shared probe.
    EXPECT_NE(own->flags & UGF_POLYPHONIC, 0u);
    EXPECT_FALSE(own->plugs.empty());
    rig.Run(4096, {{kHit, {0x90, 35, 100}}});
    // The voice records the note number that started it.
    EXPECT_EQ(top.GetVoice(1)->key, 35);
}

TEST(DrumTrigger, SleepsBetweenHits)
{
    DrumRig r;
    // The note off comes after 10 samples, yet the trigger is held until kHit + 882. The module
    // has to stay awake for that pending fall and sleep afterwards.
    r.rig.Run(kFrames, {{kHit, {0x90, 35, 127}}, {kHit + 10, {0x80, 35, 0}}});
    EXPECT_TRUE(r.drums->IsIdle());
}

}  // namespace
