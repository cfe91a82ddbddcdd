/*
 * Turns MIDI notes into trigger, velocity and hi-hat decay outputs for a fixed set of drums, each
 * wired drum having its own voice group. AssignTriggerGroups has to run before Open, which enters
 * only drums with a group in the key table. OnMidiMessage maps a note to a key and hands it to the
 * parent container together with the drum's group. NoteOn and NoteOff, called with such a key,
 * post timed events; HandleEvent turns these into trigger levels, and ProcessOutputs writes the
 * levels into the output buffers.
 */
#include "modules/midi/ug_drum_trigger.h"

#include <algorithm>

#include "engine/ModuleFactory.h"
#include "engine/SampleClock.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"

namespace {

// Stands in the voice of a drum whose outputs feed only shared modules, when
// no "Inverter" type is registered: it takes the trigger and does nothing.
class ug_drum_voice_anchor : public ug_module<ug_drum_voice_anchor> {
public:
    enum Pin { PN_TRIGGER, PN_COUNT };
    static constexpr const char* kClassName = "ug_drum_voice_anchor";
    static constexpr auto Pins()
    {
        return std::array{AudioIn<ug_drum_voice_anchor>(PN_TRIGGER, u"Trigger", &ug_drum_voice_anchor::trigger_)};
    }
    void Open() override
    {
        SetProcessFunction(&ug_base::TrySleep);
        ug_base::Open();
    }

private:
    float* trigger_ = nullptr;
};

static_assert(PinTableIsValid(ug_drum_voice_anchor::Pins(), ug_drum_voice_anchor::PN_COUNT));

constexpr int kMsPerSecond = 1000;

}  // namespace

ug_drum_trigger::ug_drum_trigger()
{
    SetPolyphonic(false);
    flags |= UGF_DRUM_TRIGGER;
    for (Drum& d : drums_) d.velocity.Init(ramped_output::LINEAR, kVelocityRamp);
    // -1 marks a key without a drum, so DrumOfKey finds none until Open fills the table.
    key_table_.fill(-1);
    SetProcessFunction(&ug_drum_trigger::ProcessOutputs);
}

// The user notes are tested first and so override the fixed mapping: with user note 1 set to 36,
// note 36 gives key 0 and not 35. If two user notes are equal, the lower-numbered one wins. The
// switch folds related notes onto one key, as 44 and 46 onto 42, so they share a drum and its
// voice group. A key returned here may still have no drum.
int ug_drum_trigger::NoteKey(int note) const noexcept
{
    if (note == user1_note_) return 0;
    if (note == user2_note_) return 1;
    if (note == user3_note_) return 2;
    if (note == user4_note_) return 3;
    switch (note) {
    case 36:
        return 35;
    case 40:
        return 38;
    case 41:
    case 43:
        return 45;
    case 44:
    case 46:
        return 42;
    case 48:
        return 47;
    case 57:
        return 49;
    default:
        return note >= 0 && note < kDrumKeys ? note : kNoKey;
    }
}

int ug_drum_trigger::DrumOfKey(int key) const noexcept
{
    if (key < 0 || key >= kDrumKeys) return -1;
    return key_table_[static_cast<size_t>(key)];
}

void ug_drum_trigger::AssignTriggerGroups()
{
    // Groups count from 1, and only wired drums use up a number: if just drums 0 and 2 are wired,
    // they get groups 1 and 2. Open and OnMidiMessage take a group of 0 or less as not wired.
    int group = 1;
    for (int d = 0; d < kDrums; ++d) {
        const DrumPins& pins = kDrumPins[static_cast<size_t>(d)];
        // The hi-hat's decay output belongs to the hi-hat's voice.
        const int group_pins[] = {pins.trigger_pin, pins.velocity_pin, d == 2 ? PN_HIHAT_DECAY : -1};
        bool connected = false;
        bool only_shared = true;
        for (int pin : group_pins) {
            UPlug* out = PlugAt(pin);
            if (!out) continue;
            // Works on a copy of the wire list, so the loop does not depend on the list staying
            // unchanged while the group spreads downstream.
            const std::vector<Connector*> wires(out->connectors);
            for (Connector* c : wires) {
                ug_base* m = c->to->owner;
                // A wire to a module in another container does not make the drum count as
                // connected.
                if (m->GetParentContainer() != GetParentContainer()) continue;
                connected = true;
                // A single module without UGF_BARRIER is enough for the voice; no extra module is
                // then added.
                if (!(m->flags & UGF_BARRIER)) only_shared = false;
                m->PropagateGroupDownstream(group);
            }
        }
        if (!connected) continue;
        drums_[static_cast<size_t>(d)].voice_group = group;
        if (only_shared) GiveVoiceAModule(d, group);
        ++group;
    }
}

// Adds one module to a drum's voice and wires the drum's trigger to its first audio input. Without
// a parent container nothing is added, though the drum keeps its group.
void ug_drum_trigger::GiveVoiceAModule(int drum, int group)
{
    ug_container* container = GetParentContainer();
    if (!container) return;
    ug_base* m = nullptr;
    if (ModuleFactory* factory = AudioMaster() ? AudioMaster()->GetModuleFactory() : nullptr)
        m = factory->CreateModule(u"Inverter", *container);
    if (!m) {
        m = new ug_drum_voice_anchor();
        m->audio_master = audio_master;
        m->parent_container = container;
        m->patch_parameter_container = patch_parameter_container;
        if (audio_master) AudioMaster()->AssignHandle(m);
        container->AddModuleToLastVoice(m);
        m->BuildFromPinList();
    }
    m->SetPolyphonic(true);
    for (UPlug* in : m->plugs) {
        if (in->IsOutput() || in->datatype != DT_FSAMPLE) continue;
        ConnectPlugs(GetPlug(kDrumPins[static_cast<size_t>(drum)].trigger_pin), in);
        break;
    }
    m->voice_number = group;
}

void ug_drum_trigger::Open()
{
    ug_notesource::Open();
    for (size_t d = 0; d < drums_.size(); ++d) {
        Drum& drum = drums_[d];
        drum.key = kDrumPins[d].key;
        drum.trigger = PlugAt(kDrumPins[d].trigger_pin);
        drum.trigger_samples = drum.trigger ? drum.trigger->GetSamplePointer() : nullptr;
        if (UPlug* velocity = PlugAt(kDrumPins[d].velocity_pin)) drum.velocity.Bind(velocity);
        drum.trigger_level = 0.0f;
        drum.last_trigger = 0;
    }
    key_table_.fill(-1);
    // Runs from the last drum to the first, so if two wired drums had the same key, the one with
    // the lower index would keep it. Drums without a voice group stay out of the table, and their
    // notes are ignored.
    for (int d = kDrums - 1; d >= 0; --d) {
        const Drum& drum = drums_[static_cast<size_t>(d)];
        if (drum.voice_group > 0) key_table_[static_cast<size_t>(drum.key)] = d;
    }
    // The user note pins lie in the middle of this range and are settings read by NoteKey, so they
    // are left out.
    for (int pin = PN_KICK_TRIG; pin < PN_COUNT; ++pin)
        if (pin < PN_USER1_NOTE || pin > PN_USER4_NOTE) TransmitPinState(pin, sample_clock, ST_STATIC);
    UPlug* decay = PlugAt(PN_HIHAT_DECAY);
    hihat_samples_ = decay ? decay->GetSamplePointer() : nullptr;
    hihat_decay_ = 0.0f;
    hihat_countdown_ = 0;
    const int rate = static_cast<int>(GetSampleRate());
    // Whole seconds and the remaining milliseconds are converted apart, which keeps the products
    // small. At 44100 Hz, 20 ms come to 0 + 882000 / 1000 = 882 samples.
    min_trigger_length_ = rate * (kMinTriggerMs / kMsPerSecond) + rate * (kMinTriggerMs % kMsPerSecond) / kMsPerSecond;
    TransmitPinState(PN_HIHAT_DECAY, sample_clock, ST_STATIC);
    SetProcessFunction(&ug_drum_trigger::ProcessOutputs);
}

void ug_drum_trigger::Resume() noexcept
{
    ug_base::Resume();
    for (Drum& d : drums_) d.velocity.ResetStaticCount();
}

// With no buffer, or a position outside the block, the present decay is returned, which
// OnMidiMessage then sees as no change.
float ug_drum_trigger::DecayInput(const float* samples) const noexcept
{
    const int at = GetBlockPosition();
    if (!samples || at < 0 || at >= GetBlockSize()) return hihat_decay_;
    return samples[at];
}

void ug_drum_trigger::OnMidiMessage(int length, const uint8_t* bytes) noexcept
{
    ug_container* voices = GetParentContainer();
    if (!voices || length < 3) return;
    const int kind = bytes[0] & 0xF0;
    const int note = bytes[1] & 0x7F;
    const int velocity = bytes[2] & 0x7F;
    // A note-on with velocity 0 is a note-off by MIDI convention. The channel bits are masked
    // away, so the channel plays no part here.
    if (kind == 0x80 || (kind == 0x90 && velocity == 0)) {
        const int key = NoteKey(note);
        if (DrumOfKey(key) >= 0) voices->NoteOff(sample_clock, key, velocity);
        return;
    }
    if (kind != 0x90) return;
    const int key = NoteKey(note);
    const int drum = DrumOfKey(key);
    if (drum < 0 || drums_[static_cast<size_t>(drum)].voice_group <= 0) return;
    const float* decay = nullptr;
    // Tests the original note and not the key, because NoteKey has already folded notes 44 and 46
    // onto 42 and the key no longer tells which hi-hat was struck.
    switch (note) {
    case NOTE_CLOSED_HH:
        decay = close_decay_;
        break;
    case NOTE_PEDAL_HH:
        decay = pedal_decay_;
        break;
    case NOTE_OPEN_HH:
        decay = open_decay_;
        break;
    default:
        break;
    }
    bool decay_changed = false;
    if (decay) {
        const float value = DecayInput(decay);
        if (value != hihat_decay_) {
            hihat_decay_ = value;
            // One full block length, so even when the message arrives in the middle of a block,
            // each position of the output buffer gets the new value.
            hihat_countdown_ = GetBlockSize();
            decay_changed = true;
        }
    }
    voices->NoteOn(sample_clock, key, velocity, VA_HARD_STEAL, drums_[static_cast<size_t>(drum)].voice_group);
    if (decay_changed) {
        TransmitPinState(PN_HIHAT_DECAY, sample_clock, ST_STATIC);
        SetProcessFunction(&ug_drum_trigger::ProcessOutputs);
    }
}

void ug_drum_trigger::NoteOn(int key, int velocity, int32_t /*pitch*/) noexcept
{
    current_key = static_cast<int16_t>(key);
    SetProcessFunction(&ug_drum_trigger::ProcessOutputs);
    const int d = DrumOfKey(key);
    if (d < 0) return;
    Drum& drum = drums_[static_cast<size_t>(d)];
    // The trigger drops to 0 now and rises kTriggerDelay samples later through the posted event.
    // Without this gap a second hit on a trigger that is still high would make no new rising edge.
    drum.trigger_level = 0.0f;
    if (drum.trigger) drum.trigger->TransmitState(sample_clock, ST_STATIC);
    drum.velocity.Set(sample_clock, static_cast<float>(velocity) / 127.0f);
    drum.velocity.static_count = GetBlockSize();
    // Records the time of the hit itself, not of the delayed rise; NoteOff and HandleEvent measure
    // the minimum length from here.
    drum.last_trigger = sample_clock;
    PostTrigger(sample_clock + kTriggerDelay, d, 1);
}

void ug_drum_trigger::NoteOff(int key, int /*velocity*/) noexcept
{
    const int d = DrumOfKey(key);
    if (d < 0) return;
    const Drum& drum = drums_[static_cast<size_t>(d)];
    const uint32_t earliest = drum.last_trigger + static_cast<uint32_t>(min_trigger_length_);
    const uint32_t soonest = sample_clock + kTriggerDelay;
    // Takes the later of the two times. With a minimum of 882 samples and a hit at 1000, the
    // trigger falls no earlier than 1882; a note-off at 5000 lowers it at 5000 + kTriggerDelay.
    PostTrigger(ClockBefore(earliest, soonest) ? soonest : earliest, d, 0);
}

void ug_drum_trigger::PostTrigger(uint32_t time, int drum, int level) noexcept
{
    AddEvent(NewEvent(time, UET_DRUM_TRIGGER, drum, level));
}

void ug_drum_trigger::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_DRUM_TRIGGER) {
        ug_notesource::HandleEvent(e);
        return;
    }
    SetProcessFunction(&ug_drum_trigger::ProcessOutputs);
    if (e->parm1 < 0 || e->parm1 >= kDrums) return;
    Drum& drum = drums_[static_cast<size_t>(e->parm1)];
    // A hit within the last 20 ms keeps the trigger high.
    const uint32_t since = sample_clock - static_cast<uint32_t>(min_trigger_length_);
    // Take a hit at 1000 whose fall is due at 1882, with 882 samples as the minimum. A second hit
    // at 1500 makes this event stale: since is 1000, which is before 1500, so it is dropped.
    // Without the second hit since equals last_trigger, and the fall goes through.
    if (e->parm2 == 0 && ClockBefore(since, drum.last_trigger)) return;
    drum.trigger_level = static_cast<float>(e->parm2);
    // ProcessOutputs skips a drum whose count has run out, so without this the new trigger level
    // would not reach the buffer.
    drum.velocity.static_count = GetBlockSize();
    if (drum.trigger) drum.trigger->TransmitState(sample_clock, ST_STATIC);
}

void ug_drum_trigger::ProcessOutputs(int offset, int count) noexcept
{
    bool may_sleep = true;
    for (auto it = drums_.rbegin(); it != drums_.rend(); ++it) {
        // The velocity's count also governs the trigger buffer: both are written while it lasts,
        // and afterwards the buffer keeps its last level.
        if (it->velocity.static_count <= 0) continue;
        it->velocity.Process(offset, count, may_sleep);
        if (it->trigger_samples) std::fill_n(it->trigger_samples + offset, count, it->trigger_level);
    }
    // Sleep is considered only in a call that finds the countdown already run out, so the decay
    // value is written in full first. A drum that still has work can also prevent it through
    // may_sleep.
    if (hihat_countdown_ > 0) {
        if (hihat_samples_) std::fill_n(hihat_samples_ + offset, count, hihat_decay_);
        hihat_countdown_ -= count;
    } else if (may_sleep) {
        SetProcessFunction(&ug_base::TrySleep);
    }
}
