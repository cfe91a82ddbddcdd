/*
 * Plays short MIDI sequences through a voice rig and checks which voices sound, end or wait
 * afterwards. The polyphonic tests turn the voices into sorted texts and compare them with the
 * expected list, together with the keys whose notes are still pending. The mono tests look at the
 * audio instead: the output is the sum of the pitches of the gated voices, so a sample value tells
 * which key sounds and a zero tells that the gate is down. Pins are set before the rig starts, and
 * each table case gets a rig of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "testkit/VoiceRig.h"

namespace {

using R = VoiceRig;
using CV = ug_midi_to_cv;
using Midi = std::vector<HostMidiMessage>;

// What one voice does, as a short text: "60 on" (held, gate up), "60 rel"
// (released, still counted), "60 end" (stolen or retired, sounding out).
std::string Describe(const Voice* v, float gate)
{
    // The order of the tests matters: an ending voice reads "end" whatever its gate does, and only
    // then are released and held voices told apart.
    std::string s = std::to_string(v->key);
    if (v->state == VOICE_ENDING) return s + " end";
    if (v->IsReleased()) return s + (gate > 0.0f ? " rel gate" : " rel");
    return s + (gate > 0.0f ? " on" : " on nogate");
}

std::vector<std::string> Sounding(const R& rig)
{
    std::vector<std::string> out;
    for (int i = 0; i < rig.VoiceCount(); ++i) {
        const Voice* v = rig.GetVoice(i);
        if (v->state == VOICE_SUSPENDED || v->IsUnused()) continue;
        out.push_back(Describe(v, rig.GateOf(i)));
    }
    // Sorted by text, so a test does not depend on which voice index a note got; the expected
    // lists must be in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

struct StealCase {
    const char* name;
    const char16_t* mode;
    // With polyphony 2 and reserve 1, a third note can start while its victim is still ending:
    // three voices sound. With reserve 0 the victim's voice is needed first, so the note waits.
    int polyphony, reserve;
    std::vector<Midi> blocks;  // one host block each
    std::vector<std::string> sounding;
    std::vector<int> waiting;  // keys with a pending note
};

TEST(VoiceAllocation, StealModesAndTheLimit)
{
    // Blocks matter as much as notes: a voice started at the current sample is not stolen. Keys
    // 60, 62 and 64 in separate blocks cost key 60 its voice, while the same three at one sample
    // leave 64 waiting.
    const std::vector<StealCase> cases = {
        {"soft steal retriggers the same voice", u"0", 6, 3, {{R::On(60)}, {R::On(60)}}, {"60 on"}, {}},
        {"hard steal ends the old voice, another starts",
         u"1",
         6,
         3,
         {{R::On(60)}, {R::On(60)}},
         {"60 end", "60 on"},
         {}},
        {"overlap keeps both, the old one with its gate down",
         u"2",
         6,
         3,
         {{R::On(60)}, {R::On(60)}},
         {"60 on", "60 rel"},
         {}},
        {"mode 3 behaves as hard steal", u"3", 6, 3, {{R::On(60)}, {R::On(60)}}, {"60 end", "60 on"}, {}},
        {"at the limit the oldest started voice is stolen, the new note starts at once",
         u"1",
         2,
         1,
         {{R::On(60)}, {R::On(62)}, {R::On(64)}},
         {"60 end", "62 on", "64 on"},
         {}},
        {"the earliest released voice goes before the earliest started",
         u"1",
         2,
         1,
         {{R::On(60)}, {R::On(62)}, {R::Off(62), R::On(64, 100, 1)}},
         {"60 on", "62 end", "64 on"},
         {}},
        {"reserve 0: the victim is stolen and the note waits",
         u"1",
         2,
         0,
         {{R::On(60)}, {R::On(62)}, {R::On(64)}},
         {"60 end", "62 on"},
         {64}},
        {"all counted voices started at this sample: the note waits beside a free voice",
         u"1",
         2,
         1,
         {{R::On(60), R::On(62), R::On(64)}},
         {"60 on", "62 on"},
         {64}},
        {"a note-off for a waiting key only drops the waiting note",
         u"1",
         2,
         0,
         {{R::On(60)}, {R::On(62)}, {R::On(64), R::Off(64, 1)}},
         {"60 end", "62 on"},
         {}},
        {"all notes off releases every voice",
         u"1",
         6,
         3,
         {{R::On(60), R::On(64)}, {R::Cc(123, 0)}},
         {"60 rel", "64 rel"},
         {}},
    };
    for (const StealCase& c : cases) {
        R rig(c.polyphony, c.reserve);
        rig.Set(CV::PN_POLY_MODE, c.mode);
        rig.Start();
        rig.Idle(2);
        for (const Midi& m : c.blocks) rig.Block(m);
        EXPECT_EQ(Sounding(rig), c.sounding) << c.name;
        std::vector<int> waiting;
        // Scanned upwards, so the waiting keys of a case must be listed in ascending order.
        for (int k = 0; k < 128; ++k)
            if (rig.h.Top().PendingVelocity(k)) waiting.push_back(k);
        EXPECT_EQ(waiting, c.waiting) << c.name;
    }
}

TEST(VoiceAllocation, SeventhHeldNoteOfTheDefaultsStealsTheOldestAndStartsAtOnce)
{
    R rig(6, 3);
    rig.Start();
    rig.Idle(2);
    // One block per note gives six different start times, which makes key 60 the oldest; notes
    // that all started at one sample would leave nothing to steal.
    for (int k = 0; k < 6; ++k) rig.Block({R::On(60 + k)});
    const std::vector<float> out = rig.Block({R::On(72)});
    std::vector<std::string> expected = {"60 end", "61 on", "62 on", "63 on", "64 on", "65 on", "72 on"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sounding(rig), expected);
    // The new note is heard 3 samples after its note-on, beside five others.
    float five = 0.0f;
    // Keys 61 to 65 only: the stolen key 60 must be silent by the last sample of the block, or the
    // sum would be too high.
    for (int k = 61; k <= 65; ++k) five += R::PitchOf(k);
    EXPECT_NEAR(out.back(), five + R::PitchOf(72), 1e-5f);
}

// Mono mode, retrigger off: after each block the output is the pitch of the
// one sounding key (or 0 with the gate down). `glide` marks a block in which
// the voice moves to another key without its gate falling.
struct MonoStep {
    Midi midi;
    int key;  // -1: silent
    bool glide = false;
};
struct MonoCase {
    const char* name;
    const char16_t* priority;
    std::vector<MonoStep> steps;
};

TEST(VoiceAllocation, MonoNotePriorities)
{
    // Steps build on each other, since the keys stay down between blocks. In the "last" case 60,
    // 62 and 64 are held; releasing 64 returns to 62, releasing 60 changes nothing because it is
    // not sounding, and releasing 62 leaves silence. With priority off, releasing 64 gives silence
    // although 60 is still down.
    const std::vector<MonoCase> cases = {
        {"low: a higher key waits behind the held one, then takes over without a note-off",
         u"1",
         {{{R::On(60)}, 60}, {{R::On(64)}, 60}, {{R::Off(60)}, 64, true}, {{R::Off(64)}, -1}}},
        {"low: a lower key takes over at once and hands back on release",
         u"1",
         {{{R::On(64)}, 64}, {{R::On(60)}, 60, true}, {{R::Off(60)}, 64, true}, {{R::Off(64)}, -1}}},
        {"high: the highest held key sounds",
         u"2",
         {{{R::On(60)}, 60},
          {{R::On(64)}, 64, true},
          {{R::On(62)}, 64},
          {{R::Off(64)}, 62, true},
          {{R::Off(62)}, 60, true}}},
        {"last: releasing the newest returns to the one before",
         u"3",
         {{{R::On(60)}, 60},
          {{R::On(62)}, 62, true},
          {{R::On(64)}, 64, true},
          {{R::Off(64)}, 62, true},
          {{R::Off(60)}, 62},
          {{R::Off(62)}, -1}}},
        {"off: the newest key sounds and nothing returns",
         u"0",
         {{{R::On(60)}, 60}, {{R::On(64)}, 64, true}, {{R::Off(64)}, -1}}},
    };
    for (const MonoCase& c : cases) {
        R rig(6, 3);
        rig.Set(CV::PN_MONO_MODE, u"1");
        rig.Set(CV::PN_RETRIGGER, u"0");
        rig.Set(CV::PN_PRIORITY, c.priority);
        rig.Start();
        rig.Idle(2);
        for (size_t s = 0; s < c.steps.size(); ++s) {
            const MonoStep& step = c.steps[s];
            // Only the last sample is compared with the pitch, so the step has the whole block to
            // take effect.
            const std::vector<float> out = rig.Block(step.midi);
            const float expected = step.key < 0 ? 0.0f : R::PitchOf(step.key);
            EXPECT_FLOAT_EQ(out.back(), expected) << c.name << ", step " << s;
            if (step.glide) {
                // A dropped gate would leave at least one sample at exactly zero, even if the new
                // pitch were reached by the end of the block.
                EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }))
                    << c.name << ", step " << s << ": the gate fell";
            }
        }
        // Mono mode must do all its work on voice 0 and never start another one.
        for (int i = 1; i < rig.VoiceCount(); ++i) EXPECT_TRUE(rig.GetVoice(i)->IsUnused()) << c.name;
    }
}

TEST(VoiceAllocation, MonoRetriggerLeavesAGapOfThreeSamples)
{
    R rig(6, 3);
    rig.Set(CV::PN_MONO_MODE, u"1");
    rig.Set(CV::PN_RETRIGGER, u"1");
    rig.Set(CV::PN_PRIORITY, u"3");
    rig.Start();
    rig.Block({R::On(60)});
    // The second note comes at sample 8 with the first still held: sample 7 is the last of the old
    // pitch, the gate stays down for kGateDelay samples, and the new pitch follows directly.
    const std::vector<float> out = rig.Block({R::On(64, 100, 8)});
    EXPECT_FLOAT_EQ(out[7], R::PitchOf(60));
    for (int i = 8; i < 8 + CV::kGateDelay; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_FLOAT_EQ(out[8 + CV::kGateDelay], R::PitchOf(64));
}

}  // namespace
