#pragma once
#include <cstdint>
#include <vector>

class ug_base;
class VnAudioMaster;

// Voice states.
enum VoiceState : int32_t { VOICE_SUSPENDED = 0, VOICE_ACTIVE = 1, VOICE_ENDING = 2 };

// Release time of a voice whose key is held, as other parts read it.
inline constexpr uint32_t kVoiceHeld = 0x7FFFFFFFu;

// One voice of a container: the modules it runs (voice 0 holds every module
// of the container; further voices hold copies of the per-voice modules) and
// the note source that drives it. Owns its modules.
//
// Whether the key is held, released or was never played is kept apart from
// the release time: the sample clock wraps, so no time value can serve as a
// marker. `release_time` still reads 0x7FFFFFFF while held and 0 when free.
//
// Threads: built, cloned, opened and closed on the GUI thread while the
// engine is stopped; note handling on the audio thread.
class Voice {
public:
    enum class Key : uint8_t { NEVER, HELD, RELEASED };

    explicit Voice(int number) : voice_number(number) {}
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // --- building (GUI thread) ---
    // Appends the module; a second note source is reported and halts the engine.
    void AddModule(ug_base* module);
    // Marks the per-voice modules of voice 0, inserts voice mutes and monitors.
    void SetupPolyphony();
    void InsertVoiceMonitors(bool second_pass);
    void SortModules();
    // Fills this (empty) voice with copies of voice 0's per-voice modules.
    void CloneFrom(Voice* voice0);
    void Open(VnAudioMaster* master);
    void Close();
    void CollectModules(std::vector<ug_base*>& out) const;
    void SetupNestedContainers();
    ug_base* FindIoModule() const noexcept;
    ug_base* FindParameterWatcher() const noexcept;

    // --- notes (audio thread; time = absolute sample clock) ---
    void Start(uint32_t time, int new_key);
    void Suspend(uint32_t time) noexcept;
    void NoteOff(uint32_t time, int off_key) noexcept;
    void MarkReleased(uint32_t time) noexcept;
    void Aftertouch(uint32_t time, int at_key, int pressure) noexcept;
    void PostToNoteSource(uint32_t time, int type, int32_t p1 = 0, int32_t p2 = 0, intptr_t p3 = 0);
    // A value for the pin of this voice's copy of the module with the handle.
    void QueuePinEvent(uint32_t time, int32_t module_handle, int pin, int size, const void* bytes);
    void SendPatchChange(const void* owner, int patch);

    bool IsHeld() const noexcept { return key_state == Key::HELD; }
    bool IsReleased() const noexcept { return key_state == Key::RELEASED; }
    // Never played since it was built or suspended: free for a new note.
    bool IsUnused() const noexcept { return key_state == Key::NEVER; }
    // Held, or released less than `grace` samples before time (wrap-safe).
    bool SoundingAt(uint32_t time, int grace) const noexcept;

    std::vector<ug_base*> modules;   // owned
    ug_base* note_source = nullptr;  // not owned
    uint32_t release_time = 0;
    int32_t start_time = 0;
    int16_t key = 0;
    int32_t state = VOICE_ACTIVE;
    int32_t voice_number;
    bool running = false;
    bool sustained = false;
    Key key_state = Key::NEVER;
    VnAudioMaster* audio_master = nullptr;
};
