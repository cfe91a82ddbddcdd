/*
 * Drives a VoiceList with timed note calls and checks voice states, queued module events and
 * published values; the trigger group case instead builds its voices through an EngineHarness.
 * Where published values matter, a VoiceValueRecorder is set as the list's observer and logs them
 * in order as kind, time, index and value. The index is the key for kind 's' and the voice number
 * for 'a', 'i' and 'g'. Tests of a later step clear the log after their setup notes, so what they
 * compare starts with that step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/VoiceList.h"
#include "engine/ug_module.h"
#include "engine/ug_notesource.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"
#include "testkit/VoiceTestModules.h"

namespace {

using E = VoiceValueRecorder::Entry;

// Keeps the values of the 's' entries in log order: 1 for a note that starts afresh, 0 for one
// that continues legato.
std::vector<float> Retriggers(const VoiceValueRecorder& rec)
{
    std::vector<float> out;
    for (const E& e : rec.log)
        if (e.kind == 's') out.push_back(e.value);
    return out;
}

// The note at 30 publishes 0 although key 60 went up at 20, because KeyUp leaves the last key
// remembered. ReleaseKey at 40 forgets it, so the note at 50 publishes 1 again. Three values for
// three notes also show that neither release published an 's' here.
TEST(VoiceList, MonoKeyUpKeepsTheLastKeySoLaterNotesAreLegato)
{
    VoiceList list;
    VoiceValueRecorder rec;
    list.SetObserver(&rec);
    const int32_t mono = MonoMode(NP_LAST);
    list.NoteOn(10, 60, 100, mono, -1);
    list.KeyUp(20, 60, 0.5f, true, NP_LAST);
    list.NoteOn(30, 62, 100, mono, -1);
    list.ReleaseKey(40, 62, mono);  // the parameter layer's release clears it
    list.NoteOn(50, 64, 100, mono, -1);
    EXPECT_EQ(Retriggers(rec), (std::vector<float>{1.0f, 0.0f, 1.0f}));
}

// Key 60 is still down when 64 is released, so voice 0 falls back to it. The return is legato ('s'
// is 0) and sets 'a' and the pitch 'i' again, but has no 'g' entry, and the note source receives
// no event.
TEST(VoiceList, ReleaseKeyInMonoModeRestartsTheHeldKeyWithoutANoteEvent)
{
    VoiceList list;
    auto* source = new ug_test_notesource();
    list.AddModuleToLastVoice(source);
    VoiceValueRecorder rec;
    list.SetObserver(&rec);
    const int32_t mono = MonoMode(NP_LAST);
    list.NoteOn(10, 60, 100, mono, -1);
    list.NoteOn(20, 64, 100, mono, -1);
    source->ClearEvents();
    rec.log.clear();
    list.ReleaseKey(30, 64, mono);
    EXPECT_EQ(list.GetVoice(0)->key, 60);
    EXPECT_TRUE(list.GetVoice(0)->IsHeld());
    EXPECT_FALSE(source->HasEvents());
    EXPECT_EQ(rec.log, (std::vector<E>{{'s', 30, 60, 0.0f}, {'a', 30, 0, 1.0f}, {'i', 30, 0, 60.0f}}));
}

// The appended voice and the reserve of 1 let the second note start while the stolen one is still
// ending. The order matters at time 20: the stolen voice's 'a' and 'g' drop to 0 before the new
// note's 's', 'a', 'i' and 'g' appear. KillNote then publishes the same pair of zeros for the
// second voice.
TEST(VoiceList, PublishedValuesOfStartStealAndKill)
{
    VoiceList list;
    list.SetPolyphony(1);
    list.SetPolyphonyReserve(1);
    list.AppendVoice();
    VoiceValueRecorder rec;
    list.SetObserver(&rec);
    Voice* a = list.NoteOn(10, 60, 100, VA_HARD_STEAL, -1);
    ASSERT_NE(a, nullptr);
    const int va = a->voice_number;
    Voice* b = list.NoteOn(20, 62, 100, VA_HARD_STEAL, -1);  // at the limit: a is stolen
    ASSERT_NE(b, nullptr);
    const int vb = b->voice_number;
    list.KillNote(30, 62);
    EXPECT_EQ(rec.log, (std::vector<E>{
                           {'s', 10, 60, 1.0f},
                           {'a', 10, va, 1.0f},
                           {'i', 10, va, 60.0f},
                           {'g', 10, va, 1.0f},
                           {'a', 20, va, 0.0f},
                           {'g', 20, va, 0.0f},
                           {'s', 20, 62, 1.0f},
                           {'a', 20, vb, 1.0f},
                           {'i', 20, vb, 62.0f},
                           {'g', 20, vb, 1.0f},
                           {'a', 30, vb, 0.0f},
                           {'g', 30, vb, 0.0f},
                       }));
    EXPECT_EQ(a->state, VOICE_ENDING);
    EXPECT_EQ(b->state, VOICE_ENDING);
}

// Key 60 is struck twice at time 10. The first voice published its start values at 10, so its
// zeros are stamped 11 and cannot share a time with them. The polyphony of 4 is not reached; the
// repeated key alone causes the steal.
TEST(VoiceList, HardStealOfANoteStartedThisSamplePublishesOneSampleLater)
{
    VoiceList list;
    list.SetPolyphony(4);
    list.AppendVoice();
    VoiceValueRecorder rec;
    list.SetObserver(&rec);
    Voice* a = list.NoteOn(10, 60, 100, VA_HARD_STEAL, -1);
    rec.log.clear();
    list.NoteOn(10, 60, 100, VA_HARD_STEAL, -1);
    ASSERT_GE(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[0], (E{'a', 11, a->voice_number, 0.0f}));
    EXPECT_EQ(rec.log[1], (E{'g', 11, a->voice_number, 0.0f}));
}

// A drum trigger that puts the probes into trigger groups 1 and 3.
class GroupingTrigger : public ug_module<GroupingTrigger, ug_notesource> {
public:
    static constexpr const char* kClassName = "GroupingTrigger";
    static constexpr auto Pins() { return BasePins<GroupingTrigger>(); }
    bool IsDrumTrigger() const override { return true; }
    void AssignTriggerGroups() override
    {
        // The group number travels in the module's voice_number. The loop runs over members, so
        // groups needs at least as many entries.
        for (size_t i = 0; i < members.size(); ++i) members[i]->voice_number = groups[i];
    }
    std::vector<ug_base*> members;
    std::vector<int> groups;
};

// Group numbers become voice indices: with groups 1 and 3 the highest index is 3, which makes four
// voices counting voice 0. Unused group 2 still gets a voice, with its key and note source set but
// no modules.
TEST(VoiceList, TriggerGroupsMakeOneVoicePerGroup)
{
    EngineHarness h;
    auto* trigger = h.Add(new GroupingTrigger());
    auto* a = h.Add(new ug_test_probe());
    auto* b = h.Add(new ug_test_probe());
    trigger->members = {a, b};
    trigger->groups = {1, 3};
    h.Top().SetupVoices();
    ASSERT_EQ(h.Top().VoiceCount(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(h.Top().GetVoice(i)->key, i);
        EXPECT_EQ(h.Top().GetVoice(i)->note_source, trigger);
    }
    EXPECT_EQ(h.Top().GetVoice(1)->modules, std::vector<ug_base*>{a});
    EXPECT_TRUE(h.Top().GetVoice(2)->modules.empty());
    EXPECT_EQ(h.Top().GetVoice(3)->modules, std::vector<ug_base*>{b});
    EXPECT_NE(a->flags & UGF_POLYPHONIC, 0u);
}

// A voice outside any list, one owned by another list and a null pointer must all be ignored.
TEST(VoiceList, RetireEventsNameOnlyItsOwnVoices)
{
    VoiceList list;
    VoiceList other;
    Voice stray(7);
    // The cast gives all three elements the type Voice*, without which the braced list has no
    // common type to deduce.
    for (Voice* v : {&stray, other.GetVoice(0), static_cast<Voice*>(nullptr)}) {
        list.DeactivateVoice(10, v);
        list.SuspendVoice(10, v);
    }
    EXPECT_EQ(other.GetVoice(0)->state, VOICE_ACTIVE);
    EXPECT_EQ(stray.state, VOICE_ACTIVE);
    // The same call on the list's own voice does take effect, so the checks above don't pass
    // merely because suspending does nothing.
    list.SuspendVoice(10, list.GetVoice(0));
    EXPECT_EQ(list.GetVoice(0)->state, VOICE_SUSPENDED);
}

TEST(VoiceList, PinValueForAKeyReachesTheCopyInThatKeysVoice)
{
    VoiceList list;
    list.SetPolyphony(2);
    list.SetPolyphonyReserve(0);
    Voice* second = list.AppendVoice();
    auto* p0 = new ug_test_probe();
    auto* p1 = new ug_test_probe();
    p0->handle = p1->handle = -30;  // a copy shares its original's handle
    list.GetVoice(0)->AddModule(p0);
    second->AddModule(p1);
    Voice* v = list.NoteOn(10, 64, 100, VA_HARD_STEAL, -1);
    ASSERT_NE(v, nullptr);
    // The test doesn't depend on which of the two voices NoteOn picks; the probe in the chosen
    // voice is the one that must get the event.
    ug_test_probe* target = v == second ? p1 : p0;
    ug_test_probe* other = v == second ? p0 : p1;
    const float value = 0.75f;
    // The handle matches both probes, so the key 64 alone selects the copy. The 4 is the size in
    // bytes of the float passed by address.
    list.QueueVoicePinEvent(20, -30, ug_test_probe::PN_VALUE, 64, 4, &value);
    list.QueueVoicePinEvent(20, -30, ug_test_probe::PN_VALUE, 65, 4, &value);  // no voice plays 65
    ASSERT_EQ(target->EventCount(), 1);
    EXPECT_EQ(target->HeadEvent()->event_type, UET_EVENT_SETPIN);
    EXPECT_EQ(target->HeadEvent()->parm1, ug_test_probe::PN_VALUE);
    EXPECT_EQ(other->EventCount(), 0);
}

}  // namespace
