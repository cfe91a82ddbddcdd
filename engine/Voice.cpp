/*
 * Builds, clones and runs one voice of a container. Setup works outward from the note source,
 * marks the modules to be duplicated and adds a monitor where their audio leaves the voice;
 * CloneFrom then copies the marked modules into a further voice. Open resets the note state before
 * it opens the modules. From then on key_state and state track the note, note-offs and aftertouch
 * go to the note source as events, and Suspend and Start stop and wake the per-voice modules.
 */
#include "engine/Voice.h"

#include <algorithm>

#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "engine/ug_notesource.h"
#include "engine/ug_voice_monitor.h"

namespace {

bool HasConnectedAudioOutput(const ug_base* m)
{
    for (const UPlug* p : m->plugs)
        if (p->IsOutput() && p->datatype == DT_FSAMPLE && p->HasConnectors()) return true;
    return false;
}

}  // namespace

Voice::~Voice()
{
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) delete *it;
}

// ---------------------------------------------------------------- building

void Voice::AddModule(ug_base* module)
{
    modules.push_back(module);
    if (!(module->flags & UGF_NOTE_SOURCE)) return;
    // The first note source wins; a later one stays in the list but is not driven by this voice.
    if (!note_source) {
        note_source = module;
        return;
    }
    if (module->audio_master) {
        module->ShowMessage(
            u"You have several 'MIDI to CV', 'Soundfont Player', or 'Drum Trigger' modules together. "
            u"Put each in it's own container.");
        module->AudioMaster()->Halt();
    }
}

void Voice::SetupPolyphony()
{
    if (!note_source) return;
    note_source->PropagateVoiceDownstream();
    // Taken as a copy, so the loops stay valid and pass over modules added to the voice meanwhile.
    const std::vector<ug_base*> all(modules);
    auto* drums = dynamic_cast<ug_notesource*>(note_source);
    if (drums && drums->IsDrumTrigger()) {
        note_source->voice_number = 0;
        drums->AssignTriggerGroups();
        // The pairs are collected before any number changes, so propagation starts only from the
        // modules numbered so far.
        std::vector<std::pair<ug_base*, int>> groups;
        for (ug_base* m : all)
            if (m->voice_number > 0) groups.emplace_back(m, m->voice_number);
        for (auto& [m, id] : groups) {
            m->voice_number = -1;
            m->PropagateGroupUpstream(id);
        }
        for (ug_base* m : all)
            if (m->voice_number > 0) m->SetPolyphonic(true);
        return;
    }
    for (ug_base* m : all)
        if (m->RequiresPolyphony()) m->PropagateVoiceUpstream();
    for (ug_base* m : all) m->MakePolyphonicIfMarked();
    if (note_source->flags & UGF_VOICE_GENERATOR)
        for (ug_base* m : all) m->InsertVoiceMutes();
    InsertVoiceMonitors(false);
}

// Feeds the audio outputs that leave the per-voice modules into one shared monitor, created at the
// first such output. The first pass looks for connections to modules that neither are polyphonic
// nor take voices. If it finds none, the second looks for polyphonic modules without a connected
// audio output, where the chain ends.
void Voice::InsertVoiceMonitors(bool second_pass)
{
    ug_voice_monitor* monitor = nullptr;
    const std::vector<ug_base*> all(modules);
    for (ug_base* m : all) {
        if (!(m->flags & UGF_POLYPHONIC) || dynamic_cast<ug_voice_monitor*>(m)) continue;
        for (auto it = m->plugs.rbegin(); it != m->plugs.rend(); ++it) {
            UPlug* out = *it;
            if (!out->IsOutput() || out->datatype != DT_FSAMPLE || !out->HasConnectors()) continue;
            // Decided over all connectors first, so an output is connected to the monitor once,
            // however many of its connections leave, and its list is not extended while it is
            // walked.
            bool leaves = false;
            for (const Connector* c : out->connectors) {
                const ug_base* to = c->to->owner;
                if (second_pass)
                    leaves = leaves || ((to->flags & UGF_POLYPHONIC) && !HasConnectedAudioOutput(to));
                else
                    leaves = leaves || !(to->flags & (UGF_POLYPHONIC | UGF_TAKES_VOICES));
            }
            if (!leaves) continue;
            if (!monitor) {
                monitor = new ug_voice_monitor();
                monitor->audio_master = m->audio_master;
                monitor->patch_parameter_container = m->patch_parameter_container;
                monitor->CreatePlugsFromPinList();
                monitor->SetupPlugs();
                monitor->SetVoice(this);
                if (ug_container* c = m->GetParentContainer())
                    c->AddModuleToVoice(this, monitor);
                else
                    AddModule(monitor);
                monitor->SetPolyphonic();
            }
            ug_base::ConnectPlugs(out, monitor->GetPlug(ug_voice_monitor::PN_IN));
        }
    }
    if (!monitor && !second_pass) InsertVoiceMonitors(true);
}

void Voice::SortModules()
{
    // Ascending here, while the run list is descending: modules of order 1, 2, 3 run as 3, 2, 1.
    // Nested containers create their voices once this order is set.
    std::stable_sort(modules.begin(), modules.end(),
                     [](const ug_base* a, const ug_base* b) { return a->sort_order < b->sort_order; });
    for (ug_base* m : modules)
        if (auto* c = dynamic_cast<ug_container*>(m)) c->CreateVoices();
}

void Voice::CloneFrom(Voice* voice0)
{
    // Connecting waits until all copies exist, since a copy may be wired to one made later.
    std::vector<std::pair<ug_base*, ug_base*>> lookup;
    for (ug_base* m : voice0->modules) {
        if (!(m->flags & UGF_POLYPHONIC)) continue;
        ug_base* copy = m->Clone();
        if (!copy) continue;
        copy->SetPolyphonic(true);
        AddModule(copy);
        lookup.emplace_back(m, copy);
    }
    for (auto& [original, copy] : lookup) copy->ConnectClone(original, lookup);
}

void Voice::Open(VnAudioMaster* master)
{
    audio_master = master;
    // Every open starts afresh: the voice holds no note, and no module keeps
    // the sleep or suspension of an earlier run, whose run list is gone.
    state = VOICE_ACTIVE;
    key_state = Key::NEVER;
    release_time = 0;
    start_time = 0;
    sustained = false;
    for (ug_base* m : modules) {
        m->flags &= ~UGF_SUSPENDED;
        m->idle = 0;
        // RemoveFromRunList takes a null run_prev on an object other than the head as not listed;
        // a stale link would make it alter objects of the old list.
        m->run_prev = m->run_next = nullptr;
        m->audio_master = master;
        m->voice_number = voice_number;
        m->Open();
    }
    running = true;
}

void Voice::Close()
{
    for (ug_base* m : modules) m->Close();
    running = false;
}

// Appends to out: first the contents of nested containers, then this voice's own modules,
// containers included.
void Voice::CollectModules(std::vector<ug_base*>& out) const
{
    for (ug_base* m : modules)
        if (auto* c = dynamic_cast<ug_container*>(m)) c->CollectModules(out);
    for (ug_base* m : modules) out.push_back(m);
}

void Voice::SetupNestedContainers()
{
    for (ug_base* m : modules)
        if (auto* c = dynamic_cast<ug_container*>(m)) c->SetupVoices();
}

ug_base* Voice::FindIoModule() const noexcept
{
    for (ug_base* m : modules)
        if (m->flags & UGF_IO_MODULE) return m;
    return nullptr;
}

ug_base* Voice::FindParameterWatcher() const noexcept
{
    // The last match wins here, whereas FindIoModule returns the first.
    ug_base* found = nullptr;
    for (ug_base* m : modules)
        if (m->flags & UGF_PARAMETER_WATCHER) found = m;
    return found;
}

// ---------------------------------------------------------------- notes

void Voice::Start(uint32_t time, int new_key)
{
    key = static_cast<int16_t>(new_key);
    start_time = static_cast<int32_t>(time);
    release_time = kVoiceHeld;
    key_state = Key::HELD;
    sustained = false;
    // Wakes the same per-voice modules that Suspend stops, in reverse list order, which after
    // sorting is the order of the run list.
    if (state == VOICE_SUSPENDED)
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            if ((*it)->flags & UGF_POLYPHONIC) (*it)->ResumeFrom(time);
    state = VOICE_ACTIVE;
}

void Voice::Suspend(uint32_t time) noexcept
{
    if (IsHeld() || state == VOICE_SUSPENDED) return;
    for (ug_base* m : modules)
        if (m->flags & UGF_POLYPHONIC) m->Suspend();
    state = VOICE_SUSPENDED;
    release_time = 0;
    key_state = Key::NEVER;
    // Comes last, when the voice already reads as suspended and unused, so the container finds it
    // free.
    if (note_source)
        if (ug_container* c = note_source->GetParentContainer()) c->PostPendingNotes(time);
}

void Voice::NoteOff(uint32_t time, int off_key) noexcept
{
    MarkReleased(time);
    sustained = false;
    PostToNoteSource(time, UET_NOTE_OFF, 0, off_key);
}

void Voice::MarkReleased(uint32_t time) noexcept
{
    release_time = time;
    key_state = Key::RELEASED;
}

bool Voice::SoundingAt(uint32_t time, int grace) const noexcept
{
    if (IsHeld()) return true;
    // A release at 1000 with a grace of 480 still counts at 1480 and no longer at 1481. A release
    // that lies after time counts too.
    return IsReleased() && ClockDistance(release_time, time) >= -grace;
}

void Voice::Aftertouch(uint32_t time, int at_key, int pressure) noexcept
{
    PostToNoteSource(time, UET_AFTERTOUCH, pressure, at_key);
}

void Voice::PostToNoteSource(uint32_t time, int type, int32_t p1, int32_t p2, intptr_t p3)
{
    if (!note_source) return;
    // An event must not lie before the source's clock: with the clock at 1064, a time of 1000
    // becomes 1064.
    if (ClockBefore(time, note_source->sample_clock)) time = note_source->sample_clock;
    note_source->AddEvent(note_source->NewEvent(time, type, p1, p2, p3));
}

void Voice::QueuePinEvent(uint32_t time, int32_t module_handle, int pin, int size, const void* bytes)
{
    for (ug_base* m : modules) {
        if (m->handle != module_handle) continue;
        // The same rule as in PostToNoteSource. The first module with the handle takes the value,
        // and an unknown handle is ignored.
        if (ClockBefore(time, m->sample_clock)) time = m->sample_clock;
        m->QueuePinEvent(time, pin, DT_FLOAT, bytes, size);
        return;
    }
}

void Voice::SendPatchChange(const void* owner, int patch)
{
    if (!audio_master) return;
    // Process moves the master's clock after each pass, so during a pass this is its first sample.
    const uint32_t now = audio_master->sample_clock;
    for (ug_base* m : modules)
        if (m->patch_parameter_container == owner) m->PatchChange(now, patch);
}
