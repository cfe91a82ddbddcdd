/*
 * Holds the state of one sounding note: its envelope stage, the level with its step per sample,
 * and the clock time at which the stage ends. The note callbacks of ug_notesource set that state,
 * and the process routines use it up block by block. The bank, the zone and the walk through the
 * sample points come from ug_soundfont_user, whose zone_ is set while a note is in progress.
 */
#pragma once
#include <cstdint>

#include "engine/ug_module.h"
#include "engine/ug_notesource.h"
#include "modules/generators/ug_soundfont_user.h"
#include "registry/ModuleTypeRecord.h"

// "Soundfont Player": a polyphonic note source. It reads MIDI, the voice
// list copies it once per voice, and each copy plays its note's zone under
// the zone's volume envelope (attack, decay, sustain, release).
class ug_sample_player2 : public ug_module<ug_sample_player2, ug_notesource>, public ug_soundfont_user {
public:
    // The values are pin indexes: OnPlugStateChange compares them with the index of a connector's
    // target, so the order has to agree with Pins().
    enum Pin {
        PN_MIDI_IN,
        PN_LEFT_OUT,
        PN_RIGHT_OUT,
        PN_BANK,
        PN_PATCH,
        PN_POLYPHONY,
        PN_POLYPHONY_RESERVE,
        PN_FILE_NAME,  // panel side only
        PN_COUNT
    };
    // The order carries meaning: stages before STAGE_RELEASE count as held, both in NoteOff and
    // for the sample walk. Idle comes after release, so a NoteOff in either of them starts no new
    // release.
    enum Stage : int { STAGE_ATTACK, STAGE_DECAY, STAGE_SUSTAIN, STAGE_RELEASE, STAGE_IDLE };
    static constexpr const char* kClassName = "ug_sample_player2";
    // Polyphony, Polyphony Reserve and File Name are bound to no member, so no variable of this
    // class follows them.
    static constexpr auto Pins()
    {
        using M = ug_sample_player2;
        return std::array{
            MidiIn<M>(PN_MIDI_IN, &M::midi_in_),
            AudioOut<M>(PN_LEFT_OUT, u"Left Out", &M::left_),
            AudioOut<M>(PN_RIGHT_OUT, u"Right Out", &M::right_),
            ModulePin<M>{PN_BANK,
                         {.name = u"Bank",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"1,2,3",
                          .notes = u"Provides external choice of bank. NOTE: Changing bank via external control only "
                                   u"works while audio engine is running"},
                         &M::bank_number_},
            ModulePin<M>{PN_PATCH,
                         {.name = u"Patch",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"1,2,3",
                          .notes = u"Provides external choice of patch. NOTE: Changing patch via external control "
                                   u"only works while audio engine is running"},
                         &M::patch_number_},
            ModulePin<M>{PN_POLYPHONY,
                         {.name = u"Polyphony", .datatype = DT_INT, .default_text = u"6", .flags = IO_NO_AUTOMATION}},
            ModulePin<M>{
                PN_POLYPHONY_RESERVE,
                {.name = u"Polyphony Reserve", .datatype = DT_INT, .default_text = u"3", .flags = IO_NO_AUTOMATION}},
            ModulePin<M>{PN_FILE_NAME,
                         {.name = u"File Name",
                          .direction = DR_OUT,
                          .datatype = DT_TEXT,
                          .enum_list = u"sf2",
                          .flags = IO_FILENAME | IO_IGNORE_PATCH_CHANGE | IO_PRIVATE | IO_UI_COMMUNICATION |
                                   IO_PATCH_STORE | IO_PRIVATE_PARAMETER}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Soundfont Player", NAME_SOUNDFONT_PLAYER, GROUP_MISC,
                                            MI_NOTE_SOURCE | MI_OWN_CONTAINER | MI_PANEL_GUI | MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    ug_sample_player2();
    void Open() override;
    void Close() override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void HandleUiNotify(int code, int value) noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void OnMidiMessage(int length, const uint8_t* bytes) noexcept override;
    void OnMidiChannelChange() noexcept override;
    void NoteOn(int key, int velocity, int32_t pitch) noexcept override;
    void NoteOff(int key, int velocity) noexcept override;
    void PitchBend(float bend) noexcept override;
    void BankSelect(int channel, int bank) noexcept override;
    void MidiProgramChange(int channel, int program) noexcept override;

    int EnvelopeStage() const noexcept { return stage_; }
    float EnvelopeLevel() const noexcept { return level_; }

private:
    // Moves from the stage in stage_ to the one after it. zone_ has to be set, as the stage times
    // are read from it.
    void NextStage() noexcept;
    // A ramp to target over the stage's time in timecents.
    void Ramp(float target, int timecents) noexcept;
    void UpdatePitch() noexcept;
    // Ends the note at once, without a release, and clears it from the parent container if there
    // is one.
    void NoteFinished() noexcept;
    int EditedChannel() noexcept;

    template <bool Stereo>
    void PlayNote(int offset, int count) noexcept;
    // Runs for one block, then hands over to SilentCountdown.
    void Ending(int offset, int count) noexcept;
    void SilentCountdown(int offset, int count) noexcept;

    float* left_ = nullptr;
    float* right_ = nullptr;
    // Has a meaning only while has_stage_end_ is true; during sustain it still holds an old time.
    uint32_t stage_end_time_ = 0;
    bool has_stage_end_ = false;
    float level_ = 0.0f;
    // Added to level_ once per sample: negative in a falling ramp, 0 in sustain.
    float step_ = 0.0f;
    float target_ = 0.0f;  // of the current ramp
    float bend_ = 0.0f;    // -1..1
    int stage_ = STAGE_IDLE;
    // Bound through the pin table and passed on when the pin reports a change.
    int16_t bank_number_ = 0;
    int16_t patch_number_ = 0;
};

static_assert(PinTableIsValid(ug_sample_player2::Pins(), ug_sample_player2::PN_COUNT));
