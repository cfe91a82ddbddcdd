#pragma once
#include <array>
#include <cstdint>

inline constexpr int kMidiKeyCount = 128;

// Per-container tuning table fed by MIDI Tuning Standard messages: each key's
// pitch in 1/16384 semitone (semitone * 16384 + fraction). Audio thread only.
class hasMidiTuning {
public:
    hasMidiTuning() noexcept;
    virtual ~hasMidiTuning() = default;

    // Called after an entry changed; empty here.
    virtual void OnTuningChange(uint32_t time, int key, int32_t value);

    // Applies one tuning message (F0 7F|7E dev 08 sub-ID ...): bulk dump (1),
    // single-note change (2), key-based dump with bank (4), single-note change
    // with bank (7); other sub-IDs change nothing. Only the length bytes are
    // read; an entry that would run past them, or meets a status byte (such as
    // the closing F7), ends the message. Entries of 7F 7F 7F change nothing.
    void ProcessTuningSysex(uint32_t time, const uint8_t* bytes, int length);

    // Keys outside 0..127 answer their equal-tempered pitch.
    int32_t GetKeyPitchRaw(int key) const noexcept;
    float GetKeyPitch(int key) const noexcept { return static_cast<float>(GetKeyPitchRaw(key)) / 16384.0f; }

private:
    void SetEntry(uint32_t time, int key, const uint8_t* three);

    std::array<int32_t, kMidiKeyCount> tuning_table_;
};
