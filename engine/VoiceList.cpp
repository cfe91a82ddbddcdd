/*
 * Gives notes to a set of voices built beforehand, ends voices when too many sound, and holds back
 * notes that find none. A note goes from NoteOn through AllocateVoice to StartVoice, which
 * publishes the voice's values to the observer and posts a note-on to its note source. When
 * AllocateVoice answers null, the velocity stays in pending_velocity until StartPendingNotes tries
 * again. KeyUp may resume another held key in mono mode, drop a waiting note or leave the voice to
 * the pedal before it gets as far as NoteOff. These paths share the key tables, the key stack and
 * last_key, which OpenVoices resets.
 */
#include "engine/VoiceList.h"

#include <algorithm>

#include "engine/SampleClock.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"

namespace {
// MonoMode(NP_LAST) is 3 * 256 + 4 = 772 (0x304), which RuleOf turns into 4 and PriorityOf into 3.
constexpr int RuleOf(int32_t mode) noexcept
{
    return mode & 0xFF;
}
constexpr int PriorityOf(int32_t mode) noexcept
{
    return (mode >> 8) & 0xFF;
}
// Every rule from VA_MONO upwards counts as mono, but only VA_MONO itself makes NoteOn suppress
// the retrigger.
constexpr bool IsMono(int32_t mode) noexcept
{
    return RuleOf(mode) >= VA_MONO;
}
}  // namespace

VoiceList::VoiceList()
{
    // -1 marks an empty entry; the keys 0..127 just fit the int8_t elements.
    key_stack.fill(-1);
    voices.push_back(new Voice(0));
}

VoiceList::~VoiceList()
{
    for (auto it = voices.rbegin(); it != voices.rend(); ++it) delete *it;
}

// ---------------------------------------------------------------- building

void VoiceList::AddModuleToLastVoice(ug_base* module)
{
    voices.back()->AddModule(module);
}

Voice* VoiceList::AppendVoice()
{
    // The count is read before the push, so a voice's number equals its index in voices. The
    // observer is addressed by that number.
    voices.push_back(new Voice(VoiceCount()));
    return voices.back();
}

// Splits voice 0 into trigger groups when its note source is not a voice generator. With a
// generator the modules stay together, and CreateVoices clones the whole voice instead.
void VoiceList::AssignVoices()
{
    Voice* v0 = voices[0];
    v0->SetupPolyphony();
    ug_base* source = v0->note_source;
    if (!source || (source->flags & UGF_VOICE_GENERATOR)) return;
    // Trigger groups: each module of a group n > 0 moves to voice n.
    const std::vector<ug_base*> all(v0->modules);
    // Walks a copy, because the loop erases from v0->modules.
    for (ug_base* m : all) {
        const int n = m->voice_number;
        if (n <= 0 || n > kMaxPolyphony) continue;
        // Fills the gaps too: a module of group 3 met while only voice 0 exists creates voices 1,
        // 2 and 3. They share voice 0's source, and each takes its own number as its key.
        while (VoiceCount() <= n) {
            Voice* v = AppendVoice();
            v->note_source = source;
            v->key = static_cast<int16_t>(v->voice_number);
        }
        // The source stays in voice 0 even if it carries a group number; by then the voice for
        // that number exists.
        if (m == source) continue;
        v0->modules.erase(std::find(v0->modules.begin(), v0->modules.end(), m));
        voices[static_cast<size_t>(n)]->AddModule(m);
    }
    for (int i = VoiceCount() - 1; i >= 1; --i) voices[static_cast<size_t>(i)]->InsertVoiceMonitors(false);
}

void VoiceList::CreateVoices()
{
    // Sorting comes before cloning, so the clones are made from a voice 0 that is already in
    // order.
    for (Voice* v : voices) v->SortModules();
    Voice* v0 = voices[0];
    if (!v0->note_source || !(v0->note_source->flags & UGF_VOICE_GENERATOR)) return;
    // The reserve comes on top of the polyphony, and voice 0 counts: the defaults give 8 + 3 = 11
    // voices. The extra ones let a new note start while an ended voice has yet to be suspended.
    const int total = polyphony + polyphony_reserve;
    while (VoiceCount() < total) AppendVoice()->CloneFrom(v0);
}

void VoiceList::CollectModules(std::vector<ug_base*>& out) const
{
    for (Voice* v : voices) v->CollectModules(out);
}

void VoiceList::SetupNestedContainers()
{
    for (Voice* v : voices) v->SetupNestedContainers();
}

void VoiceList::OpenVoices(VnAudioMaster* master)
{
    last_key = -1;
    key_down.fill(0);
    pending_velocity.fill(0);
    key_stack.fill(-1);
    key_stack_index = -1;
    round_robin = 0;
    sustain = false;
    for (Voice* v : voices) v->Open(master);
}

void VoiceList::CloseVoices()
{
    for (auto it = voices.rbegin(); it != voices.rend(); ++it)
        if ((*it)->running) (*it)->Close();
}

// ---------------------------------------------------------------- allocation

Voice* VoiceList::AllocateVoice(uint32_t time, int key, int32_t mode)
{
    // Mono mode has just one candidate, so the answer is never null and nothing is stolen here.
    if (IsMono(mode)) return voices[0];
    const int count = VoiceCount();
    const int rule = RuleOf(mode);
    // Each call moves the preferred voice on by one, so notes spread over the suspended voices. If
    // that voice is not suspended, the loop below takes the highest-numbered idle one.
    round_robin = (round_robin + 1) % count;
    Voice* free_voice = nullptr;
    if (voices[static_cast<size_t>(round_robin)]->state == VOICE_SUSPENDED)
        free_voice = voices[static_cast<size_t>(round_robin)];
    int busy = 0;
    Voice* oldest_released = nullptr;
    Voice* oldest_started = nullptr;
    // Counts a voice towards the polyphony and notes it as a possible victim. A voice started at
    // this very time can only be stolen once released, so the notes of one chord don't cut each
    // other off.
    auto consider = [&](Voice* v) {
        ++busy;
        if (v->IsReleased() && (!oldest_released || ClockBefore(v->release_time, oldest_released->release_time)))
            oldest_released = v;
        if (ClockBefore(static_cast<uint32_t>(v->start_time), time) &&
            (!oldest_started ||
             ClockBefore(static_cast<uint32_t>(v->start_time), static_cast<uint32_t>(oldest_started->start_time))))
            oldest_started = v;
    };
    for (int i = count - 1; i >= 0; --i) {
        Voice* v = voices[static_cast<size_t>(i)];
        if (v->state == VOICE_SUSPENDED || v->IsUnused()) {
            if (!free_voice) free_voice = v;
            continue;
        }
        // An ending voice neither counts as busy nor can take a note until it is suspended.
        if (v->state == VOICE_ENDING) continue;
        if (v->key != key) {
            consider(v);
            continue;
        }
        if (rule == VA_SOFT_STEAL) {
            free_voice = v;  // the same voice plays the key again
        } else if (rule == VA_OVERLAP) {
            if (v->IsHeld()) {
                SetGate(time, v->voice_number, 0.0f);
                v->NoteOff(time, key);
            }
            consider(v);
        } else {
            // A voice started at this same instant publishes its end one tick later, so that its
            // start and end don't carry the same time.
            const uint32_t t = static_cast<uint32_t>(v->start_time) == time ? time + 1 : time;
            EndVoice(time, v, t);
            ReleaseKey(t, key, 0);
        }
    }
    // May still be null, when every voice is busy or ending; the caller then keeps the note
    // waiting.
    if (busy < polyphony) return free_voice;
    // With a reserve, a note without a free voice waits and steals nothing.
    if (!free_voice && polyphony_reserve != 0) return nullptr;
    // A released voice goes first, as its note is already fading; the longest-held one follows
    // only if none is released.
    Voice* victim = oldest_released ? oldest_released : oldest_started;
    if (!victim) return nullptr;
    const int victim_key = victim->key;
    EndVoice(time, victim, time);
    ReleaseKey(time, victim_key, 0);
    // The note gets the free voice, not the victim, which still has to end. With no reserve this
    // can be null: the victim is ended now and the note waits for it.
    return free_voice;
}

// NoteOff and the new state take effect with `time`, while the observer sees the end at
// publish_time. The state changes at once, so the voice stops counting as busy in later
// allocations.
void VoiceList::EndVoice(uint32_t time, Voice* v, uint32_t publish_time)
{
    v->NoteOff(time, v->key);
    v->sustained = false;
    v->state = VOICE_ENDING;
    SetVoiceActive(publish_time, v->voice_number, 0.0f);
    SetGate(publish_time, v->voice_number, 0.0f);
}

// The stack is a ring: the 17th push overwrites the oldest entry, and from -1 the first push lands
// on index 0.
void VoiceList::PushKey(int key) noexcept
{
    key_stack_index = (key_stack_index + 1) % kKeyStackSize;
    key_stack[static_cast<size_t>(key_stack_index)] = static_cast<int8_t>(key);
}

// Answers the held key that should sound after `released`, or -1 if the sounding note need not
// change. The caller must have cleared key_down for `released` first.
int VoiceList::NextMonoKey(int released, int priority) noexcept
{
    switch (priority) {
    case NP_LOW:
        // The lowest held key takes over only if it lies above the released one. With 60 and 64
        // held, releasing 60 answers 64; releasing 64 finds 60, which was sounding already, and
        // answers -1.
        for (int k = 0; k < kMidiKeyCount; ++k)
            if (key_down[static_cast<size_t>(k)]) return k > released ? k : -1;
        return -1;
    case NP_HIGH:
        for (int k = kMidiKeyCount - 1; k >= 0; --k)
            if (key_down[static_cast<size_t>(k)]) return k < released ? k : -1;
        return -1;
    case NP_LAST: {
        // Only the release of the newest key changes the note; an older key just loses its
        // key_down mark and is passed over later.
        if (key_stack_index < 0 || key_stack[static_cast<size_t>(key_stack_index)] != released) return -1;
        // Every entry read is emptied, so the walk ends within one turn.
        for (;;) {
            key_stack_index = (key_stack_index + kKeyStackSize - 1) % kKeyStackSize;
            int8_t& entry = key_stack[static_cast<size_t>(key_stack_index)];
            const int k = entry;
            entry = -1;
            if (k < 0) return -1;
            if (key_down[static_cast<size_t>(k)]) {
                // Steps below the found key because the caller pushes it again. After 60 and 64 at
                // indices 0 and 1, releasing 64 finds 60 at 0 and moves to 15, and the push puts
                // 60 back at 0.
                key_stack_index = (key_stack_index + kKeyStackSize - 1) % kKeyStackSize;
                return k;
            }
        }
    }
    default:
        return -1;
    }
}

// ---------------------------------------------------------------- notes

Voice* VoiceList::NoteOn(uint32_t time, int key, int velocity, int32_t mode, int voice)
{
    if (!ValidKey(key)) return nullptr;
    velocity = std::clamp(velocity, 0, 127);
    // Must be read before last_key is overwritten: a VA_MONO note that follows another one does
    // not retrigger.
    const bool retrigger = !(RuleOf(mode) == VA_MONO && last_key != -1);
    const size_t k = static_cast<size_t>(key);
    last_key = key;
    key_velocity[k] = static_cast<uint8_t>(velocity);
    key_down[k] = 1;
    PushKey(key);
    if (IsMono(mode)) {
        // A key that loses on priority starts nothing, but it is already in key_down, so
        // NextMonoKey can find it once the winning key goes up. NP_LAST has no such test: the
        // newest key wins.
        const int priority = PriorityOf(mode);
        if (priority == NP_LOW)
            for (int b = 0; b < key; ++b)
                if (key_down[static_cast<size_t>(b)]) return voices[0];
        if (priority == NP_HIGH)
            for (int a = key + 1; a < kMidiKeyCount; ++a)
                if (key_down[static_cast<size_t>(a)]) return voices[0];
    }
    // A voice number given by the caller bypasses allocation and is limited to the last voice.
    Voice* v =
        voice < 0 ? AllocateVoice(time, key, mode) : voices[static_cast<size_t>(std::min(voice, VoiceCount() - 1))];
    if (v)
        StartVoice(time, v, key, velocity, retrigger);
    else
        pending_velocity[k] = static_cast<uint8_t>(std::max(velocity, 1));
    return v;
}

void VoiceList::StartVoice(uint32_t time, Voice* v, int key, int velocity, bool retrigger)
{
    // A voice that never played since it was built counts as idle too: its
    // first note must publish VoiceActive like any later one.
    const bool was_idle = v->state != VOICE_ACTIVE || v->IsUnused();
    v->Start(time, key);
    if (observer) observer->StartVoice(time, key, was_idle, retrigger);
    if (was_idle) SetVoiceActive(time, v->voice_number, 1.0f);
    SetVoiceId(time, v->voice_number, key);
    SetGate(time, v->voice_number, 1.0f);
    pending_velocity[static_cast<size_t>(key)] = 0;
    v->PostToNoteSource(time, UET_NOTE_ON, GetKeyPitchRaw(key), key, velocity);
}

void VoiceList::KeyUp(uint32_t time, int key, float velocity, bool mono, int priority)
{
    if (!ValidKey(key)) return;
    key_down[static_cast<size_t>(key)] = 0;
    if (mono && priority > 0) {
        // key_down was cleared above, so the search cannot answer the key just released. The next
        // key goes through NoteOn with its stored velocity.
        const int next = NextMonoKey(key, priority);
        if (next >= 0) {
            NoteOn(time, next, key_velocity[static_cast<size_t>(next)], MonoMode(priority), -1);
            return;
        }
    }
    // A note still waiting for a voice never sounded: dropping it is its
    // whole release, also under the pedal, which would otherwise start it
    // later with no note-off to come.
    if (pending_velocity[static_cast<size_t>(key)]) {
        pending_velocity[static_cast<size_t>(key)] = 0;
        return;
    }
    if (sustain) {
        // The flag postpones the note-off until ReleaseSustained. FindVoiceForNote prefers a held
        // voice that is not yet flagged, so a key played again under the pedal marks its newer
        // voice.
        if (Voice* v = FindVoiceForNote(key)) v->sustained = true;
        return;
    }
    NoteOff(time, key, static_cast<int>(std::clamp(velocity, 0.0f, 1.0f) * 127.0f));
}

// Key -1 releases every voice that holds a note; any other key releases one voice and answers its
// number, or -1 if none was playing it.
int VoiceList::NoteOff(uint32_t time, int key, int /*velocity*/)
{
    if (key == -1) {
        for (auto it = voices.rbegin(); it != voices.rend(); ++it) {
            Voice* v = *it;
            // A voice that holds no note has nothing to release; marking it
            // would only keep it from counting as free.
            if (v->state == VOICE_SUSPENDED || v->IsUnused()) continue;
            v->sustained = false;
            v->MarkReleased(time);
            v->PostToNoteSource(time, UET_NOTE_OFF, 0, -1);
        }
        return 0;
    }
    if (!ValidKey(key)) return -1;
    uint8_t& pending = pending_velocity[static_cast<size_t>(key)];
    if (pending) {
        pending = 0;
        return -1;
    }
    Voice* found = nullptr;
    for (auto it = voices.rbegin(); it != voices.rend(); ++it) {
        Voice* v = *it;
        if (v->state != VOICE_ACTIVE || v->key != key) continue;
        if (v->IsHeld() && !v->sustained) {
            found = v;
            break;
        }
        // Kept as a fallback in case no held voice turns up; the latest release wins.
        if (v->IsReleased() && (!found || ClockBefore(found->release_time, v->release_time))) found = v;
    }
    if (!found) return -1;
    found->NoteOff(time, key);
    return found->voice_number;
}

// Forgets a key without touching the voice that played it. In mono mode the next held key then
// takes over voice 0, with no gate published and no note-on posted, unlike StartVoice.
void VoiceList::ReleaseKey(uint32_t time, int key, int32_t mode)
{
    if (!ValidKey(key)) return;
    pending_velocity[static_cast<size_t>(key)] = 0;
    if (last_key == key) last_key = -1;
    key_down[static_cast<size_t>(key)] = 0;
    // Callers that end a voice themselves pass mode 0 and stop here.
    if (!IsMono(mode)) return;
    const int next = NextMonoKey(key, PriorityOf(mode));
    if (next < 0) return;
    key_down[static_cast<size_t>(next)] = 1;
    PushKey(next);
    last_key = next;
    Voice* v = AllocateVoice(time, next, mode);
    v->Start(time, next);
    if (observer) observer->StartVoice(time, next, false, RuleOf(mode) != VA_MONO);
    SetVoiceActive(time, v->voice_number, 1.0f);
    SetVoiceId(time, v->voice_number, next);
}

// Ends every active voice on the key at once, sustained or not, without waiting for a monitor to
// find it silent.
void VoiceList::KillNote(uint32_t time, int key)
{
    if (!ValidKey(key)) return;
    for (Voice* v : voices) {
        if (v->state != VOICE_ACTIVE || v->key != key) continue;
        v->sustained = false;
        v->state = VOICE_ENDING;
        v->MarkReleased(time);
        SetVoiceActive(time, v->voice_number, 0.0f);
        SetGate(time, v->voice_number, 0.0f);
        ReleaseKey(time, key, 0);
    }
}

void VoiceList::SetSustain(uint32_t time, bool on)
{
    if (on) {
        sustain = true;
    } else if (sustain) {
        sustain = false;
        ReleaseSustained(time);
    }
}

void VoiceList::ReleaseSustained(uint32_t time)
{
    for (auto it = voices.rbegin(); it != voices.rend(); ++it) {
        Voice* v = *it;
        if (!v->sustained) continue;
        v->sustained = false;
        v->MarkReleased(time);
        v->PostToNoteSource(time, UET_NOTE_OFF, 0, v->key);
    }
}

void VoiceList::KeyPressure(uint32_t time, int key, int pressure)
{
    if (Voice* v = FindVoiceForNote(key)) v->Aftertouch(time, key, std::clamp(pressure, 0, 127));
}

void VoiceList::ClearKeysDown() noexcept
{
    key_down.fill(0);
}

void VoiceList::RetuneKey(uint32_t time, int key, int32_t pitch)
{
    // Voices that are ending or suspended keep their old pitch.
    for (Voice* v : voices)
        if (v->state == VOICE_ACTIVE && v->key == key) v->PostToNoteSource(time, UET_NOTE_RETUNE, pitch, key);
}

void VoiceList::OnTuningChange(uint32_t time, int key, int32_t value)
{
    RetuneKey(time, key, value);
}

Voice* VoiceList::FindVoiceForNote(int key) const noexcept
{
    if (!ValidKey(key)) return nullptr;
    Voice* latest = nullptr;
    for (auto it = voices.rbegin(); it != voices.rend(); ++it) {
        Voice* v = *it;
        if (v->key != key) continue;
        if (v->IsHeld() && !v->sustained) return v;
        if (v->IsReleased() && (!latest || ClockBefore(latest->release_time, v->release_time))) latest = v;
    }
    return latest;
}

void VoiceList::ClearVoiceNote(const ug_base* module) noexcept
{
    for (auto it = voices.rbegin(); it != voices.rend(); ++it) {
        if ((*it)->note_source == module) {
            (*it)->key = 0;
            return;
        }
    }
}

void VoiceList::QueueVoicePinEvent(uint32_t time, int32_t module_handle, int pin, int key, int size, const void* bytes)
{
    if (Voice* v = FindVoiceForNote(key)) v->QueuePinEvent(time, module_handle, pin, size, bytes);
}

void VoiceList::SendPatchChange(const ug_container* served_by, uint32_t time, int program)
{
    for (Voice* v : voices) {
        if (!v->running) continue;
        for (ug_base* m : v->modules)
            if (m->patch_parameter_container == served_by) m->PatchChange(time, program);
    }
}

bool VoiceList::Owns(const Voice* v) const noexcept
{
    return v && std::find(voices.begin(), voices.end(), v) != voices.end();
}

void VoiceList::DeactivateVoice(uint32_t time, Voice* v)
{
    // Owns only compares addresses, so a foreign pointer is rejected before anything is read
    // through it.
    if (!Owns(v) || v->IsHeld() || v->state == VOICE_SUSPENDED) return;
    SetVoiceActive(time, v->voice_number, 0.0f);
    v->state = VOICE_ENDING;
}

void VoiceList::SuspendVoice(uint32_t time, Voice* v)
{
    if (Owns(v) && !v->IsHeld()) v->Suspend(time);
}

// ---------------------------------------------------------------- waiting notes

bool VoiceList::NotesWaiting() const noexcept
{
    return std::any_of(pending_velocity.begin(), pending_velocity.end(), [](uint8_t p) { return p != 0; });
}

// Hands the start over as an event where there is a receiver: a note source that sorts early comes
// first, then the observer's target. With neither, the notes start right here.
void VoiceList::PostPendingNotes(uint32_t time)
{
    if (starting_pending_ || !NotesWaiting()) return;
    EventProcessor* target = nullptr;
    ug_base* source = voices[0]->note_source;
    if (source && (source->flags & UGF_SORTS_EARLY))
        target = source;
    else if (observer)
        target = observer->DeferredActionTarget();
    if (!target) {
        StartPendingNotes(time);
        return;
    }
    // Never dated before the receiver's clock: it may have run further than
    // the time of the suspension that freed the voice.
    if (ClockBefore(time, target->sample_clock)) time = target->sample_clock;
    target->AddEvent(target->NewEvent(time, UET_DEFERRED_ACTION));
}

void VoiceList::StartPendingNotes(uint32_t time)
{
    if (starting_pending_) return;
    starting_pending_ = true;
    // Clears the flag on every way out, including the early return below.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{starting_pending_};
    for (int key = 0; key < kMidiKeyCount; ++key) {
        const size_t k = static_cast<size_t>(key);
        const uint8_t velocity = pending_velocity[k];
        if (!velocity) continue;
        // Cleared before allocating and put back if no voice is found, so the note keeps its
        // velocity for the next try.
        pending_velocity[k] = 0;
        last_key = key;
        key_velocity[k] = velocity;
        key_down[k] = 1;
        PushKey(key);
        Voice* v = AllocateVoice(time, key, VA_HARD_STEAL);
        if (!v) {
            pending_velocity[k] = velocity;
            // The keys above this one keep waiting as well. Lower keys are served first, whatever
            // order they were played in.
            return;
        }
        StartVoice(time, v, key, velocity, true);
    }
}
