#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/ModulePins.h"
#include "engine/ug_base.h"

// Pitch-bend state of one MIDI channel.
struct ChannelBend {
    float bend = 0.0f;   // -1..1
    float range = 2.0f;  // semitones
};
using BendTable = std::array<ChannelBend, 16>;

// Base of every note source: reads MIDI on its first instance (voice 0),
// filters it by channel and drives its container's voice list; every voice's
// copy then receives that voice's note events, which the subclass turns into
// sound or control signals. Audio thread, except creation, pin listing and
// open/close (graph building).
class ug_notesource : public ug_base {
public:
    enum Pin { PN_MIDI_IN, PN_CHANNEL, PN_COUNT };
    template <class M>
    static constexpr auto BasePins()
    {
        return std::array{
            MidiIn<M>(PN_MIDI_IN, &ug_notesource::midi_in_),
            ModulePin<M>{PN_CHANNEL, ChannelIn<M>(PN_CHANNEL, &ug_notesource::midi_channel).description,
                         &ug_notesource::midi_channel},
        };
    }

    ug_notesource();

    void HandleEvent(VarnolaEvent* e) noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void Open() override;
    void Close() override;

    virtual void SubProcess(int /*offset*/, int /*count*/) noexcept {}
    virtual void OnMidiChannelChange() noexcept {}
    virtual void BankSelect(int /*channel*/, int /*bank*/) noexcept {}
    virtual void NoteOff(int /*key*/, int /*velocity*/) noexcept {}
    virtual void NoteOn(int /*key*/, int /*velocity*/, int32_t /*pitch*/) noexcept {}
    // One MIDI message from the input (first instance only). Short messages
    // carry up to 4 bytes; data bytes are masked to 7 bits here.
    virtual void OnMidiMessage(int length, const uint8_t* bytes) noexcept;
    virtual void Aftertouch(float /*pressure*/) noexcept {}
    virtual void Retune(float /*pitch*/) noexcept {}
    virtual void PitchBend(float /*bend*/) noexcept {}
    // Drum triggers: gives the modules of each trigger group its id.
    virtual void AssignTriggerGroups() {}
    // True for drum triggers, whose voices come from trigger groups.
    virtual bool IsDrumTrigger() const { return false; }

    bool IsFirstInstance() const noexcept { return clone_source == this; }
    int32_t VoiceMode() const noexcept;
    const BendTable* Bends() const noexcept { return bends_; }

    int16_t current_key = -1;
    int16_t midi_channel = -1;
    int16_t mono_note_priority = 3;
    int16_t polyphony_mode = 1;
    int16_t mono_mode = 0;
    int16_t retrigger = 0;
    uint16_t data_entry = 0;
    uint16_t registered_parameter = 0;
    int32_t last_channel = -1;

protected:
    void CallSubProcess(int offset, int count) noexcept { SubProcess(offset, count); }
    // Posts the event to this module and every voice copy of it.
    void PostToAllCopies(uint32_t time, int type, int32_t p1);
    uint8_t midi_in_ = 0;
    BendTable* bends_ = nullptr;  // the first instance's table
    std::unique_ptr<BendTable> own_bends_;
};
