#pragma once
#include <array>
#include <cstdint>

#include "engine/ramped_output.h"
#include "engine/ug_module.h"
#include "engine/ug_notesource.h"
#include "registry/ModuleTypeRecord.h"

class UPlug;

// "Drum Trigger": the note source of a drum kit. MIDI drum notes (the
// general MIDI map, with alternative notes folded onto each drum, and four
// user notes tested first) reach fifteen drums; each drum has a trigger
// output (0 at the hit, 10 V three samples later, back to 0 at least 20 ms
// after the hit) and a velocity output, and plays in a voice of its own:
// the modules its outputs feed form that drum's voice. The three hi-hat
// notes (closed 42, pedal 44, open 46) also set "Hi Hat Decay" to the
// matching decay input.
class ug_drum_trigger : public ug_module<ug_drum_trigger, ug_notesource> {
public:
    static constexpr int kDrums = 15;
    enum Pin {
        PN_OPEN_HH_DECAY = ug_notesource::PN_COUNT,
        PN_PEDAL_HH_DECAY,
        PN_CLOSE_HH_DECAY,
        PN_KICK_TRIG,
        PN_KICK_VEL,
        PN_SNARE_TRIG,
        PN_SNARE_VEL,
        PN_HIHAT_TRIG,
        PN_HIHAT_VEL,
        PN_HIHAT_DECAY,
        PN_COWBELL_TRIG,
        PN_COWBELL_VEL,
        PN_TOM1_TRIG,
        PN_TOM1_VEL,
        PN_TOM2_TRIG,
        PN_TOM2_VEL,
        PN_TOM3_TRIG,
        PN_TOM3_VEL,
        PN_CLAP_TRIG,
        PN_CLAP_VEL,
        PN_CRASH_TRIG,
        PN_CRASH_VEL,
        PN_TAMB_TRIG,
        PN_TAMB_VEL,
        PN_RIDE_TRIG,
        PN_RIDE_VEL,
        PN_USER1_TRIG,
        PN_USER1_VEL,
        PN_USER2_TRIG,
        PN_USER2_VEL,
        PN_USER1_NOTE,
        PN_USER2_NOTE,
        PN_USER3_NOTE,
        PN_USER4_NOTE,
        PN_USER3_TRIG,
        PN_USER3_VEL,
        PN_USER4_TRIG,
        PN_USER4_VEL,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_drum_trigger";
    static constexpr auto Pins()
    {
        using M = ug_drum_trigger;
        constexpr const char16_t* kHiHatHint =
            u"Three different MIDI notes can trigger a hi-hat, but each one will vary the 'Hi Hat Decay' output, "
            u"which you can connect to an envelope generator";
        constexpr const char16_t* kUserHint = u"Set this to the MIDI note number of the percussion you want to use";
        return JoinPins(
            BasePins<M>(),
            std::array{
                AudioIn<M>(PN_OPEN_HH_DECAY, u"Open HH Decay", &M::open_decay_, u"5", IO_AUDIO_NONLINEAR, kHiHatHint),
                AudioIn<M>(PN_PEDAL_HH_DECAY, u"Pedal HH Decay", &M::pedal_decay_, u"3.5", IO_AUDIO_NONLINEAR),
                AudioIn<M>(PN_CLOSE_HH_DECAY, u"Close HH Decay", &M::close_decay_, u"2.5", IO_AUDIO_NONLINEAR),
                Out(PN_KICK_TRIG, u"Kick Trig"),
                Out(PN_KICK_VEL, u"Vel"),
                Out(PN_SNARE_TRIG, u"Snare Trig"),
                Out(PN_SNARE_VEL, u"Vel"),
                Out(PN_HIHAT_TRIG, u"Hi Hat Trig"),
                Out(PN_HIHAT_VEL, u"Vel"),
                Out(PN_HIHAT_DECAY, u"Hi Hat Decay"),
                Out(PN_COWBELL_TRIG, u"Cow Bell Trig"),
                Out(PN_COWBELL_VEL, u"Vel"),
                Out(PN_TOM1_TRIG, u"Tom1 Trig"),
                Out(PN_TOM1_VEL, u"Vel"),
                Out(PN_TOM2_TRIG, u"Tom2 Trig"),
                Out(PN_TOM2_VEL, u"Vel"),
                Out(PN_TOM3_TRIG, u"Tom3 Trig"),
                Out(PN_TOM3_VEL, u"Vel"),
                Out(PN_CLAP_TRIG, u"Clap Trig"),
                Out(PN_CLAP_VEL, u"Vel"),
                Out(PN_CRASH_TRIG, u"Crash Trig"),
                Out(PN_CRASH_VEL, u"Vel"),
                Out(PN_TAMB_TRIG, u"Tamb Trig"),
                Out(PN_TAMB_VEL, u"Vel"),
                Out(PN_RIDE_TRIG, u"Ride Trig"),
                Out(PN_RIDE_VEL, u"Vel"),
                Out(PN_USER1_TRIG, u"User1 Trig"),
                Out(PN_USER1_VEL, u"Vel"),
                Out(PN_USER2_TRIG, u"User2 Trig"),
                Out(PN_USER2_VEL, u"Vel"),
                UserNote(PN_USER1_NOTE, u"User1 Note #", u"62", kUserHint, &M::user1_note_),
                UserNote(PN_USER2_NOTE, u"User2 Note #", u"64", u"", &M::user2_note_),
                UserNote(PN_USER3_NOTE, u"User3 Note #", u"70", kUserHint, &M::user3_note_),
                UserNote(PN_USER4_NOTE, u"User4 Note #", u"37", u"", &M::user4_note_),
                Out(PN_USER3_TRIG, u"User3 Trig"),
                Out(PN_USER3_VEL, u"Vel"),
                Out(PN_USER4_TRIG, u"User4 Trig"),
                Out(PN_USER4_VEL, u"Vel"),
            });
    }
    static constexpr ModuleTypeRecord kType{u"Drum Trigger", NAME_DRUM_TRIGGER, GROUP_MIDI,
                                            MI_NOTE_SOURCE | MI_OWN_CONTAINER | MI_STRUCTURE_VIEW, &CreateInstance};

    // Drum keys: a drum's own note, or 0..3 for the user drums; below this.
    static constexpr int kDrumKeys = 58;
    static constexpr int kNoKey = -1;
    static constexpr int kMinTriggerMs = 20;
    // The trigger rises this many samples after the hit.
    static constexpr int kTriggerDelay = 3;
    static constexpr int kVelocityRamp = 4;
    enum HiHatNote : int { NOTE_CLOSED_HH = 42, NOTE_PEDAL_HH = 44, NOTE_OPEN_HH = 46 };

    // Key, trigger pin and velocity pin of each drum.
    struct DrumPins {
        int key;
        int trigger_pin;
        int velocity_pin;
    };
    static constexpr std::array<DrumPins, kDrums> kDrumPins{{
        {35, PN_KICK_TRIG, PN_KICK_VEL},
        {38, PN_SNARE_TRIG, PN_SNARE_VEL},
        {42, PN_HIHAT_TRIG, PN_HIHAT_VEL},
        {56, PN_COWBELL_TRIG, PN_COWBELL_VEL},
        {45, PN_TOM1_TRIG, PN_TOM1_VEL},
        {47, PN_TOM2_TRIG, PN_TOM2_VEL},
        {50, PN_TOM3_TRIG, PN_TOM3_VEL},
        {39, PN_CLAP_TRIG, PN_CLAP_VEL},
        {49, PN_CRASH_TRIG, PN_CRASH_VEL},
        {54, PN_TAMB_TRIG, PN_TAMB_VEL},
        {51, PN_RIDE_TRIG, PN_RIDE_VEL},
        {0, PN_USER1_TRIG, PN_USER1_VEL},
        {1, PN_USER2_TRIG, PN_USER2_VEL},
        {2, PN_USER3_TRIG, PN_USER3_VEL},
        {3, PN_USER4_TRIG, PN_USER4_VEL},
    }};

    ug_drum_trigger();

    bool IsDrumTrigger() const override { return true; }
    void AssignTriggerGroups() override;
    void Open() override;
    void Resume() noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void OnMidiMessage(int length, const uint8_t* bytes) noexcept override;
    void NoteOn(int key, int velocity, int32_t pitch) noexcept override;
    void NoteOff(int key, int velocity) noexcept override;

    // The drum key of a MIDI note, kNoKey for notes that play no drum.
    int NoteKey(int note) const noexcept;
    // The voice group of a drum; -1 when its outputs feed nothing.
    int VoiceGroup(int drum) const noexcept { return drums_[static_cast<size_t>(drum)].voice_group; }
    int MinTriggerLength() const noexcept { return min_trigger_length_; }

private:
    struct Drum {
        int key = kNoKey;
        int voice_group = -1;
        UPlug* trigger = nullptr;
        float* trigger_samples = nullptr;
        ramped_output velocity;
        float trigger_level = 0.0f;
        uint32_t last_trigger = 0;
    };

    static constexpr ModulePin<ug_drum_trigger> Out(int id, const char16_t* name)
    {
        return {id, {.name = name, .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"0"}};
    }
    static constexpr ModulePin<ug_drum_trigger> UserNote(int id, const char16_t* name, const char16_t* default_text,
                                                         const char16_t* notes, int16_t ug_drum_trigger::*member)
    {
        return {id,
                {.name = name,
                 .datatype = DT_ENUM,
                 .default_text = default_text,
                 .enum_list = u"range 0,127",
                 .flags = IO_MINIMISED,
                 .notes = notes},
                member};
    }

    // A module of the voice for a drum whose outputs feed only modules that
    // are never copied per voice.
    void GiveVoiceAModule(int drum, int group);
    int DrumOfKey(int key) const noexcept;
    float DecayInput(const float* samples) const noexcept;
    void PostTrigger(uint32_t time, int drum, int level) noexcept;
    void ProcessOutputs(int offset, int count) noexcept;

    int32_t min_trigger_length_ = 0;
    int16_t user1_note_ = 62;
    int16_t user2_note_ = 64;
    int16_t user3_note_ = 70;
    int16_t user4_note_ = 37;
    float hihat_decay_ = 0.0f;
    int32_t hihat_countdown_ = 0;
    float* hihat_samples_ = nullptr;
    float* open_decay_ = nullptr;
    float* pedal_decay_ = nullptr;
    float* close_decay_ = nullptr;
    std::array<Drum, kDrums> drums_{};
    std::array<int32_t, kDrumKeys> key_table_{};
};

static_assert(PinTableIsValid(ug_drum_trigger::Pins(), ug_drum_trigger::PN_COUNT));
