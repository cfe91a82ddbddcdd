#pragma once
#include <string_view>
#include <vector>

#include "engine/ug_midi_to_cv.h"
#include "testkit/EngineHarness.h"
#include "testkit/VoiceTestModules.h"

// A small polyphonic patch in the real engine: VST Input (MIDI) -> "Midi to
// CV" -> a per-voice gain of Pitch by Gate -> VST Output. Each voice thus
// adds its pitch to the output while its gate is up.
class VoiceRig {
public:
    static constexpr int kBlock = 64;

    explicit VoiceRig(int polyphony, int reserve, float sample_rate = 44100.0f);
    // A "Midi to CV" pin set as the document would (before Start).
    void Set(int pin, std::u16string_view text) { h.SetValue(cv, pin, text); }
    void Start() { h.Start(); }
    // One host block; MIDI messages at their deltas. Returns the output.
    std::vector<float> Block(const std::vector<HostMidiMessage>& midi = {}, int frames = kBlock);
    // Runs blocks without MIDI.
    void Idle(int blocks);

    Voice* GetVoice(int i) const { return h_top().GetVoice(i); }
    int VoiceCount() const { return h_top().VoiceCount(); }
    ug_midi_to_cv* NoteSource(int voice) const;
    // The voice's gate output at the last sample of the last block.
    float GateOf(int voice) const;

    static float PitchOf(int key) { return (static_cast<float>(key) - 69.0f) / 120.0f + 0.5f; }
    static HostMidiMessage On(int key, int velocity = 100, int delta = 0)
    {
        return {delta, {0x90, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}};
    }
    static HostMidiMessage Off(int key, int delta = 0) { return {delta, {0x80, static_cast<uint8_t>(key), 64}}; }
    static HostMidiMessage Cc(int number, int value, int delta = 0)
    {
        return {delta, {0xB0, static_cast<uint8_t>(number), static_cast<uint8_t>(value)}};
    }

    EngineHarness h;
    ug_midi_to_cv* cv = nullptr;
    ug_test_vca* vca = nullptr;

private:
    ug_container& h_top() const { return const_cast<EngineHarness&>(h).Top(); }
};
