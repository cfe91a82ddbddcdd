#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Voice.h"
#include "engine/VoiceListObserver.h"
#include "engine/hasMidiTuning.h"

class ug_base;
class ug_container;
class VnAudioMaster;

// Voice allocation mode: the low byte is the rule, in mono mode the next byte
// the note priority.
enum VoiceAllocation : int32_t {
    VA_SOFT_STEAL = 0,
    VA_HARD_STEAL = 1,
    VA_OVERLAP = 2,
    VA_MONO = 4,
};
enum NotePriority : int32_t { NP_OFF = 0, NP_LOW = 1, NP_HIGH = 2, NP_LAST = 3 };

constexpr int32_t MonoMode(int priority) noexcept
{
    return priority * 256 + VA_MONO;
}

// The voices of a processing container and the allocator that gives notes to
// them. Voice 0 always exists and holds every module of the container.
//
// Threads: building (AddModuleToLastVoice .. CreateVoices, Open/Close) on the
// GUI thread while the engine is stopped; note handling on the audio thread,
// where nothing allocates: every voice exists before processing starts.
class VoiceList : public hasMidiTuning {
public:
    static constexpr int kMaxPolyphony = 128;
    static constexpr int kMaxReserve = 32;
    static constexpr int kKeyStackSize = 16;

    VoiceList();
    ~VoiceList() override;
    VoiceList(const VoiceList&) = delete;
    VoiceList& operator=(const VoiceList&) = delete;

    // --- building (GUI thread) ---
    void AddModuleToLastVoice(ug_base* module);
    void AssignVoices();
    void CreateVoices();
    // Every module of every voice, nested containers' modules first.
    void CollectModules(std::vector<ug_base*>& out) const;
    void SetupNestedContainers();
    void OpenVoices(VnAudioMaster* master);
    void CloseVoices();
    Voice* AppendVoice();

    // --- notes (audio thread; time = absolute sample clock) ---
    // Keys outside 0..127 are refused: nothing happens, null / -1 answered.
    Voice* NoteOn(uint32_t time, int key, int velocity, int32_t mode, int voice);
    void KeyUp(uint32_t time, int key, float velocity, bool mono, int priority);
    int NoteOff(uint32_t time, int key, int velocity = 0);
    void ReleaseKey(uint32_t time, int key, int32_t mode);
    void KillNote(uint32_t time, int key);
    void SetSustain(uint32_t time, bool on);
    void ReleaseSustained(uint32_t time);
    void KeyPressure(uint32_t time, int key, int pressure);
    void ClearKeysDown() noexcept;
    void RetuneKey(uint32_t time, int key, int32_t pitch);
    // The voice's monitor found it silent after its release: it stops
    // counting (deactivate), then its modules stop (suspend). Both are
    // ignored once a new note has taken the voice, and for a pointer that is
    // not one of this list's voices (events can come from module libraries).
    void DeactivateVoice(uint32_t time, Voice* v);
    void SuspendVoice(uint32_t time, Voice* v);
    void StartPendingNotes(uint32_t time);
    void PostPendingNotes(uint32_t time);
    Voice* AllocateVoice(uint32_t time, int key, int32_t mode);
    Voice* FindVoiceForNote(int key) const noexcept;
    void ClearVoiceNote(const ug_base* module) noexcept;
    void QueueVoicePinEvent(uint32_t time, int32_t module_handle, int pin, int key, int size, const void* bytes);
    // The program of `served_by`'s patch manager changed: every module whose
    // parameters it serves gets PatchChange (audio thread).
    void SendPatchChange(const ug_container* served_by, uint32_t time, int program);
    void OnTuningChange(uint32_t time, int key, int32_t value) override;

    // --- settings ---
    void SetPolyphony(int n) noexcept { polyphony = static_cast<int16_t>(n > kMaxPolyphony ? kMaxPolyphony : n); }
    void SetPolyphonyReserve(int n) noexcept { polyphony_reserve = n > kMaxReserve ? kMaxReserve : n; }
    int GetPolyphony() const noexcept { return polyphony; }
    int GetPolyphonyReserve() const noexcept { return polyphony_reserve; }
    void SetObserver(VoiceListObserver* o) noexcept { observer = o; }

    Voice* GetVoice(int i) const noexcept { return voices[static_cast<size_t>(i)]; }
    int VoiceCount() const noexcept { return static_cast<int>(voices.size()); }
    bool IsKeyDown(int key) const noexcept { return ValidKey(key) && key_down[static_cast<size_t>(key)]; }
    int PendingVelocity(int key) const noexcept
    {
        return ValidKey(key) ? pending_velocity[static_cast<size_t>(key)] : 0;
    }
    // A note waits for a voice to be retired (audio thread).
    bool NotesWaiting() const noexcept;
    bool Sustain() const noexcept { return sustain; }
    int LastKey() const noexcept { return last_key; }

    bool Owns(const Voice* v) const noexcept;
    static constexpr bool ValidKey(int key) noexcept { return key >= 0 && key < kMidiKeyCount; }

    std::vector<Voice*> voices;  // owned, never empty
    int16_t polyphony = 8;
    VoiceListObserver* observer = nullptr;  // not owned

private:
    void StartVoice(uint32_t time, Voice* v, int key, int velocity, bool retrigger);
    void EndVoice(uint32_t time, Voice* v, uint32_t publish_time);
    void PushKey(int key) noexcept;
    int NextMonoKey(int released, int priority) noexcept;
    void SetVoiceActive(uint32_t t, int v, float x)
    {
        if (observer) observer->SetVoiceActive(t, v, x);
    }
    void SetGate(uint32_t t, int v, float x)
    {
        if (observer) observer->SetGate(t, v, x);
    }
    void SetVoiceId(uint32_t t, int v, int k)
    {
        if (observer) observer->SetVoiceId(t, v, k);
    }

    int32_t last_key = -1;
    std::array<uint8_t, kMidiKeyCount> key_down{};
    std::array<uint8_t, kMidiKeyCount> pending_velocity{};
    // Set while waiting notes are started: a voice that the start steals
    // would post the same start again at the same instant, without end.
    bool starting_pending_ = false;
    std::array<int8_t, kKeyStackSize> key_stack;
    int32_t key_stack_index = -1;
    int32_t round_robin = 0;
    int32_t polyphony_reserve = 3;
    std::array<uint8_t, kMidiKeyCount> key_velocity{};
    bool sustain = false;
};
