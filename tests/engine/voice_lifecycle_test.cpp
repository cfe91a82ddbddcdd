/*
 * Follows voices from note-on through release, stealing and retirement until they are suspended
 * and can be used again. Most tests send MIDI through a rig block by block and read voice states
 * and audio; others call a voice list or a single voice directly, to choose exact clock values and
 * out-of-range keys. Time stamps are 32-bit sample counts that wrap, so several tests place events
 * on both sides of zero. The remaining tests cover the sustain pedal, portamento, malformed MIDI,
 * a second note source and reopening the container.
 */
#include <gtest/gtest.h>

#include "testkit/VoiceTestModules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ug_notesource.h"
#include "testkit/VoiceRig.h"

namespace {

using R = VoiceRig;
using CV = ug_midi_to_cv;

// Finds the first active voice on the key, including one that is released or sustained; ending and
// suspended voices do not count. Gives -1 if there is none.
int VoicePlaying(const R& rig, int key)
{
    for (int i = 0; i < rig.VoiceCount(); ++i) {
        const Voice* v = rig.GetVoice(i);
        if (v->state == VOICE_ACTIVE && v->key == key && !v->IsUnused()) return i;
    }
    return -1;
}

TEST(VoiceLifecycle, WaitingNoteStartsWhenItsVictimIsSuspended)
{
    R rig(2, 0);
    rig.Start();
    rig.Idle(2);
    rig.Block({R::On(60)});
    rig.Block({R::On(62)});
    // Looked up before the steal: once the voice is ending, VoicePlaying no longer finds it.
    const int victim = VoicePlaying(rig, 60);
    ASSERT_GE(victim, 0);
    rig.Block({R::On(64)});
    ASSERT_EQ(rig.GetVoice(victim)->state, VOICE_ENDING);
    ASSERT_NE(rig.h.Top().PendingVelocity(64), 0);
    int blocks = 0;
    // The limit of 20 blocks keeps a victim that never retires from hanging the test. On each pass
    // the victim is not yet suspended, so the note must still be waiting.
    while (rig.GetVoice(victim)->state != VOICE_SUSPENDED && blocks < 20) {
        EXPECT_NE(rig.h.Top().PendingVelocity(64), 0) << "started before a voice was free";
        rig.Block();
        ++blocks;
    }
    ASSERT_LT(blocks, 20) << "the victim never retired";
    // The note source that takes the deferred start has run this block
    // already: the note starts at the beginning of the next one.
    rig.Block();
    EXPECT_EQ(rig.h.Top().PendingVelocity(64), 0);
    // With polyphony 2 and no reserve the waiting note can only take over the victim's own voice.
    EXPECT_EQ(VoicePlaying(rig, 64), victim);
    rig.Block();
    const std::vector<float> out = rig.Block();
    EXPECT_NEAR(out.back(), R::PitchOf(62) + R::PitchOf(64), 1e-6f);
}

TEST(VoiceLifecycle, SustainHoldsReleasedNotesUntilThePedalGoesUp)
{
    R rig(6, 3);
    rig.Start();
    // Controller 64 is the sustain pedal. It goes down one sample before the note starts.
    rig.Block({R::Cc(64, 127), R::On(60, 100, 1)});
    rig.Block({R::Off(60)});
    // Time enough for a released voice to retire if the pedal did not hold it.
    rig.Idle(10);
    const int v = VoicePlaying(rig, 60);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(rig.GetVoice(v)->sustained);
    EXPECT_FLOAT_EQ(rig.Block().back(), R::PitchOf(60));

    // A key struck again under the pedal follows the mode (hard steal): the
    // sustained voice ends and another one plays.
    rig.Block({R::On(60)});
    EXPECT_EQ(rig.GetVoice(v)->state, VOICE_ENDING);
    const int again = VoicePlaying(rig, 60);
    ASSERT_GE(again, 0);
    EXPECT_NE(again, v);
    rig.Block({R::Off(60)});
    EXPECT_TRUE(rig.GetVoice(again)->sustained);

    // The pedal goes up at sample 5 and the gate falls kGateDelay samples later, so the pitch
    // lasts up to sample 5 + kGateDelay - 1. A single PitchOf(60) also shows that the stolen voice
    // no longer adds to the output.
    const std::vector<float> out = rig.Block({R::Cc(64, 0, 5)});
    for (int i = 0; i < 5 + CV::kGateDelay; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], R::PitchOf(60)) << i;
    for (int i = 5 + CV::kGateDelay; i < R::kBlock; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
    rig.Idle(4);
    EXPECT_EQ(rig.GetVoice(again)->state, VOICE_SUSPENDED);
}

TEST(VoiceLifecycle, MonitorDeactivatesAtTheEndOfARunThenSuspendsABlockLater)
{
    R rig(2, 0);
    VoiceValueRecorder rec;
    rig.h.Top().SetObserver(&rec);
    rig.Start();
    rig.Idle(4);
    // Drops what was recorded while the rig settled, so the first entry checked at the end belongs
    // to the note.
    rec.log.clear();
    rig.Block({R::On(60)});
    const int v = VoicePlaying(rig, 60);
    ASSERT_GE(v, 0);
    rig.Idle(6);  // held: nothing retires it, though its output is static
    EXPECT_EQ(rig.GetVoice(v)->state, VOICE_ACTIVE);
    rig.Block({R::Off(60, 10)});
    // Read while the voice still belongs to this note; the deactivation is compared with it below.
    const uint32_t release = rig.GetVoice(v)->release_time;
    for (int b = 0; b < 6 && rig.GetVoice(v)->state != VOICE_SUSPENDED; ++b) rig.Block();
    EXPECT_EQ(rig.GetVoice(v)->state, VOICE_SUSPENDED);
    const auto off = std::find_if(rec.log.begin(), rec.log.end(),
                                  [&](const auto& e) { return e.kind == 'a' && e.voice == v && e.value == 0.0f; });
    ASSERT_NE(off, rec.log.end());
    // The voice may not be switched off until its gate has had time to fall after the release.
    EXPECT_GT(off->time, release + 3);
    EXPECT_EQ(off->time % R::kBlock, 0u) << "deactivation is dated at the end of a run";
    // The time is taken from the entry itself, so only the kind, the 60 and the value 1 are really
    // compared.
    EXPECT_EQ(rec.log.front(), (VoiceValueRecorder::Entry{'s', rec.log.front().time, 60, 1.0f}));
}

TEST(VoiceLifecycle, SecondNoteSourceIsReportedAndHaltsTheEngine)
{
    R rig(6, 3);
    auto* second = rig.h.Add(new CV());
    EXPECT_TRUE(rig.h.Master().IsHalted());
    // The first source keeps voice 0; the newcomer must not replace it.
    EXPECT_EQ(rig.GetVoice(0)->note_source, rig.cv);
    EXPECT_NE(second, rig.cv);
    const auto messages = rig.h.TakeGuiMessages();
    ASSERT_FALSE(messages.empty());
    std::u16string text;
    const auto& p = messages.back().payload;
    // The text starts after four bytes, as 16-bit units with the low byte first. Testing i + 1
    // keeps an odd last byte from being read as half a unit.
    for (size_t i = 4; i + 1 < p.size(); i += 2) text.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    EXPECT_NE(text.find(u"Put each in it's own container."), std::u16string::npos);
}

// ---------------------------------------------------------------- outside input

TEST(VoiceLifecycle, MidiDataBytesAreMaskedAndShortMessagesIgnored)
{
    R rig(6, 3);
    rig.Start();
    // 0xC5 masks to key 69, a velocity byte of 0xFF to 127.
    std::vector<float> out = rig.Block({{0, {0x90, 0xC5, 0xFF}}});
    EXPECT_FLOAT_EQ(out.back(), R::PitchOf(69));
    const int v = VoicePlaying(rig, 69);
    ASSERT_GE(v, 0);
    // Were it accepted, this two-byte note-off for the sounding key 69 would release the voice.
    // The next message is a bare status byte, and the third starts with a data byte, as 0x45 has
    // its top bit clear.
    const uint8_t two[] = {0x80, 69};
    const uint8_t one[] = {0x90};
    const uint8_t stray[] = {0x45, 0x7F, 0x7F};
    const uint32_t t = rig.cv->sample_clock;
    // Queued straight to the input pin at three successive samples, so the messages reach the note
    // source in this order with their given lengths.
    rig.cv->QueuePinEvent(t, ug_notesource::PN_MIDI_IN, DT_MIDI, two, 2);
    rig.cv->QueuePinEvent(t + 1, ug_notesource::PN_MIDI_IN, DT_MIDI, one, 1);
    rig.cv->QueuePinEvent(t + 2, ug_notesource::PN_MIDI_IN, DT_MIDI, stray, 3);
    out = rig.Block();
    EXPECT_FLOAT_EQ(out.back(), R::PitchOf(69));
    EXPECT_TRUE(rig.GetVoice(v)->IsHeld());
}

TEST(VoiceLifecycle, KeysOutsideTheMidiRangeAreRefused)
{
    VoiceList list;
    list.SetPolyphony(4);
    // Keys just outside 0 to 127 on both sides and far beyond it. 255 would pass as key 127 if it
    // were masked instead of refused.
    for (int key : {-1, 128, 255, -200, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(list.NoteOn(10, key, 100, VA_HARD_STEAL, -1), nullptr) << key;
        list.KeyUp(10, key, 0.5f, true, NP_LAST);
        list.KeyUp(10, key, 0.5f, false, NP_OFF);
        if (key != -1) {  // -1 is "all notes off"
            EXPECT_EQ(list.NoteOff(10, key), -1) << key;
        }
        list.ReleaseKey(10, key, MonoMode(NP_LOW));
        list.KillNote(10, key);
        list.KeyPressure(10, key, 64);
        EXPECT_EQ(list.FindVoiceForNote(key), nullptr) << key;
        EXPECT_FALSE(list.IsKeyDown(key));
        EXPECT_EQ(list.PendingVelocity(key), 0);
    }
    // None of the refused calls may have touched the voice that was there to be taken.
    EXPECT_TRUE(list.GetVoice(0)->IsUnused());
}

TEST(VoiceLifecycle, WaitingNotesAreNeverPostedBeforeTheReceiversClock)
{
    VoiceList list;
    list.SetPolyphony(1);
    list.SetPolyphonyReserve(0);
    auto* source = new ug_test_notesource();
    list.AddModuleToLastVoice(source);
    ASSERT_EQ(list.GetVoice(0)->note_source, source);
    ASSERT_NE(list.NoteOn(100, 60, 90, VA_HARD_STEAL, -1), nullptr);
    ASSERT_EQ(list.NoteOn(100, 62, 90, VA_HARD_STEAL, -1), nullptr);  // all started now: waits
    ASSERT_NE(list.PendingVelocity(62), 0);
    // Leaves the queue empty, so the tail event seen below can only come from PostPendingNotes.
    source->ClearEvents();
    source->sample_clock = 5000;  // the note source ran on past the suspension
    // The note is dated at the later of the two times: the suspension was at 1000, but the
    // receiver has already reached 5000.
    list.PostPendingNotes(1000);
    ASSERT_NE(source->TailEvent(), nullptr);
    EXPECT_EQ(source->TailEvent()->event_type, UET_DEFERRED_ACTION);
    EXPECT_EQ(source->TailEvent()->time_stamp, 5000u);
    // Across the wrap of the clock too.
    source->ClearEvents();
    source->sample_clock = 0x10;
    // The note is still pending because its earlier event was cleared without being handled.
    // 0xFFFFFFF0 lies 32 samples before 0x10, so a plain maximum would pick the wrong time.
    list.PostPendingNotes(0xFFFFFFF0u);
    EXPECT_EQ(source->TailEvent()->time_stamp, 0x10u);
}

TEST(VoiceLifecycle, PortamentoTooShortForOneSampleIsNoSlide)
{
    struct Case {
        float x;
        double samples;
    };
    // The length in seconds is 2 to the power (10x - 26/3). For x = 0.5 that is about 0.079 s, or
    // some 3470 samples; for x = -0.6 about 1.7 samples, still a slide. Below one sample the
    // result is 0, as it is for NaN.
    const Case cases[] = {
        {0.5f, 44100.0 * std::exp2(5.0 - 26.0 / 3.0)},
        {0.0f, 44100.0 * std::exp2(-26.0 / 3.0)},
        {-0.6f, 44100.0 * std::exp2(-6.0 - 26.0 / 3.0)},
        {-0.7f, 0.0},  // 0.84 samples
        {-1.0f, 0.0},  // below 10 us
        {-1e30f, 0.0},
        {std::numeric_limits<float>::quiet_NaN(), 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(CV::GlideSamples(c.x, 44100.0f), c.samples, 1e-3) << c.x;

    // Volts are ten times the engine units, so "-7" is the -0.7 of the table above.
    for (const char16_t* volts : {u"-7", u"-10", u"-1e30"}) {
        R rig(6, 3);
        rig.Set(CV::PN_MONO_MODE, u"1");
        rig.Set(CV::PN_RETRIGGER, u"0");
        rig.Set(CV::PN_PORTAMENTO, volts);
        rig.Start();
        rig.Block({R::On(60)});
        const std::vector<float> out = rig.Block({R::On(64, 100, 4)});
        // Dividing by a slide length of zero would show up here as an infinity or NaN.
        for (float s : out) ASSERT_TRUE(std::isfinite(s));
        // Without a slide the new pitch is there on the very sample of the note-on.
        EXPECT_FLOAT_EQ(out[4], R::PitchOf(64));
        EXPECT_FLOAT_EQ(out.back(), R::PitchOf(64));
    }
}

TEST(VoiceLifecycle, LegatoPortamentoSlidesThePitch)
{
    R rig(6, 3);
    rig.Set(CV::PN_MONO_MODE, u"1");
    rig.Set(CV::PN_RETRIGGER, u"0");
    rig.Set(CV::PN_PORTAMENTO, u"5");  // about 79 ms
    rig.Start();
    rig.Block({R::On(60)});
    std::vector<float> out = rig.Block({R::On(72)});
    EXPECT_GT(out.back(), R::PitchOf(60));
    EXPECT_LT(out.back(), R::PitchOf(72));
    // The pitch may only rise within the block: no jump back and no gap with the gate down.
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    rig.Idle(60);  // > 79 ms
    EXPECT_FLOAT_EQ(rig.Block().back(), R::PitchOf(72));
}

// ---------------------------------------------------------------- sample clock wrap

TEST(VoiceLifecycle, ReleaseTimesOrderAcrossTheClockWrapAndNeverReadAsHeld)
{
    Voice v(0);
    v.Start(0x7FFFFF00u, 60);
    v.MarkReleased(0x7FFFFFFFu);  // the very value that reads "held" elsewhere
    EXPECT_FALSE(v.IsHeld());
    // The tail is inclusive: with a length of 3 the voice sounds up to release + 3 and not at
    // release + 4.
    EXPECT_TRUE(v.SoundingAt(0x7FFFFFFFu + 3, 3));
    EXPECT_FALSE(v.SoundingAt(0x7FFFFFFFu + 4, 3));
    v.MarkReleased(0xFFFFFFFEu);
    // 0xFFFFFFFE + 3 wraps to 1, so sample 1 is the last one that sounds.
    EXPECT_TRUE(v.SoundingAt(1, 3));
    EXPECT_FALSE(v.SoundingAt(2, 3));
    v.MarkReleased(0);  // released at the wrap: not a free voice
    EXPECT_FALSE(v.IsUnused());

    // At the limit the voice released before the wrap is the older one.
    VoiceList list;
    list.SetPolyphony(2);
    list.SetPolyphonyReserve(1);
    list.AppendVoice();
    list.AppendVoice();
    Voice* a = list.NoteOn(0xFFFFFF00u, 60, 90, VA_HARD_STEAL, -1);
    Voice* b = list.NoteOn(0xFFFFFF10u, 62, 90, VA_HARD_STEAL, -1);
    ASSERT_TRUE(a && b && a != b);
    // The releases are 32 samples apart across the wrap. Compared as plain numbers, 0x10 would
    // look earlier and the wrong voice would be stolen.
    list.NoteOff(0xFFFFFFF0u, 60);
    list.NoteOff(0x10u, 62);
    EXPECT_EQ(list.FindVoiceForNote(62), b);
    Voice* c = list.NoteOn(0x20u, 64, 90, VA_HARD_STEAL, -1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->state, VOICE_ENDING);
    EXPECT_EQ(b->state, VOICE_ACTIVE);
}

// Run-list members, or -1 when a member appears twice (a broken list).
int DistinctRunListLength(VnAudioMaster& m)
{
    std::vector<const EventProcessor*> seen;
    // A member linked in twice can close the list into a ring, which would never end; looking each
    // one up in those already seen stops the walk.
    for (const EventProcessor* p = m.RunListHead(); p; p = p->run_next) {
        if (std::find(seen.begin(), seen.end(), p) != seen.end() || seen.size() > 10000) return -1;
        seen.push_back(p);
    }
    return static_cast<int>(seen.size());
}

TEST(VoiceLifecycle, ReopenedContainerStartsWithFreshVoices)
{
    R rig(2, 1);
    rig.Start();
    // The pedal is left down on purpose of the later checks: when the container closes, 60 is
    // sustained and 62 is held, so voices and pedal both have something to lose.
    rig.Block({R::On(60), R::Cc(64, 127)});
    rig.Block({R::On(62), R::Off(60)});
    rig.Idle(6);
    rig.h.Top().Close();
    rig.h.Master().AttachTopContainer(&rig.h.Top());
    rig.h.Master().SetRunFlag(true);
    for (int i = 0; i < rig.VoiceCount(); ++i) EXPECT_TRUE(rig.GetVoice(i)->IsUnused()) << i;
    EXPECT_FALSE(rig.h.Top().Sustain());
    rig.Idle(6);
    // The length at rest is the yardstick for the end of the test, where the list must shrink back
    // to it once the note has died away.
    const int quiet = DistinctRunListLength(rig.h.Master());
    ASSERT_GT(quiet, 0);
    const std::vector<float> out = rig.Block({R::On(64)});
    // Exactly one pitch: neither 60 nor 62 from before the close may still sound.
    EXPECT_FLOAT_EQ(out.back(), R::PitchOf(64));
    EXPECT_GT(DistinctRunListLength(rig.h.Master()), 0);
    rig.Block({R::Off(64)});
    rig.Idle(6);
    EXPECT_EQ(DistinctRunListLength(rig.h.Master()), quiet);
}

}  // namespace
