/*
 * Declares a gated sample player whose sound routine sits behind a second function pointer:
 * CallInner forwards a stretch of a block to inner_, which starts as Silent and has the right type
 * for any Play instantiation. The table built by Pins() ties pins to the members at the end of the
 * class, and through those the signal buffers and parameters reach the methods. The root pitch,
 * key scale and rate ratio are kept as members, so they can outlast the call that sets them and
 * serve a const pitch conversion.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/ug_module.h"
#include "modules/generators/PitchPin.h"
#include "modules/generators/ug_soundfont_user.h"
#include "registry/ModuleTypeRecord.h"

// "Soundfont Oscillator": a gated sample oscillator. A rising "Gate" picks
// the zone for the pitch and velocity at that moment and starts its sample;
// "Pitch" (1 V per octave, 5 V = A 440) bends it as it plays. No envelope.
class ug_osc_sf : public ug_module<ug_osc_sf>, public ug_soundfont_user {
public:
    enum Pin {
        // Keeps index 0 occupied. Without it each later pin would move down by one, PN_BANK from 1
        // to 0 for example.
        PN_UNUSED,  // the bank file of old projects
        PN_BANK,
        PN_PATCH,
        PN_GATE,
        PN_PITCH,
        PN_VELOCITY,
        PN_LEFT,
        PN_RIGHT,
        PN_IGNORE_PROGRAM_CHANGE,
        PN_FILE_NAME,  // panel side only
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_osc_sf";
    static constexpr const char16_t* kBankHint =
        u"Provides external choice of bank. NOTE: Changing bank via external control only works while audio engine "
        u"is running";
    static constexpr const char16_t* kPatchHint =
        u"Provides external choice of patch. NOTE: Changing patch via external control only works while audio "
        u"engine is running";
    static constexpr auto Pins()
    {
        using M = ug_osc_sf;
        // The array type is deduced from its elements, so each entry, including those from helpers
        // such as AudioIn, must be a ModulePin<M>. The last entry names no member, so the file
        // name reaches no variable of this class.
        return std::array{
            ModulePin<M>{PN_UNUSED,
                         {.name = u"Unused",
                          .datatype = DT_TEXT,
                          .default_text = u"",
                          .enum_list = u"sf2",
                          .flags = IO_FILENAME | IO_IGNORE_PATCH_CHANGE | IO_PRIVATE,
                          .notes = u"A Soundfont-2 (*.sf2) file. (Use a 'Audio In' module for wave files, *.wav)"},
                         &M::legacy_name_},
            ModulePin<M>{
                PN_BANK,
                {.name = u"Bank", .datatype = DT_ENUM, .default_text = u"0", .enum_list = u"1,2,3", .notes = kBankHint},
                &M::bank_number_},
            ModulePin<M>{PN_PATCH,
                         {.name = u"Patch",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"1,2,3",
                          .notes = kPatchHint},
                         &M::patch_number_},
            AudioIn<M>(PN_GATE, u"Gate", &M::gate_, u"0", IO_AUDIO_NONLINEAR,
                       u"Triggers the sample when greater then 0 V "),
            OscillatorPitchIn<M>(PN_PITCH, &M::pitch_),
            ModulePin<M>{PN_VELOCITY,
                         {.name = u"Velocity",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"8",
                          .enum_list = u"100, 0, 10, 0",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Chooses between velocity-split samples in soundfont file (if any)"},
                         &M::velocity_},
            AudioOut<M>(PN_LEFT, u"Left (mono)", &M::left_),
            AudioOut<M>(PN_RIGHT, u"Right", &M::right_),
            ModulePin<M>{PN_IGNORE_PROGRAM_CHANGE,
                         {.name = u"Ignore Program Change",
                          .datatype = DT_BOOL,
                          .default_text = u"1",
                          .flags = IO_MINIMISED | IO_PRIVATE},
                         &M::ignore_program_change_},
            ModulePin<M>{PN_FILE_NAME,
                         {.name = u"File Name",
                          .direction = DR_OUT,
                          .datatype = DT_TEXT,
                          .enum_list = u"sf2",
                          .flags = IO_FILENAME | IO_IGNORE_PATCH_CHANGE | IO_PRIVATE | IO_UI_COMMUNICATION |
                                   IO_PATCH_STORE | IO_PRIVATE_PARAMETER}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Soundfont Oscillator", NAME_SOUNDFONT_OSCILLATOR, GROUP_MISC,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    void Open() override;
    void Close() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void HandleUiNotify(int code, int value) noexcept override;
    void MidiProgramChange(int channel, int program) noexcept override;

    // Increment for a pitch (signal units) on the sounding zone.
    uint32_t PitchToIncrement(float pitch) const noexcept;
    bool IsPlaying() const noexcept { return playing_; }

private:
    // Static with a ug_base* argument, the same form as the callback that ug_oscillator2 hands to
    // ScheduleCall; the object has to be cast back before its members can be used.
    static void CheckGate(ug_base* m);
    void StartNote(float pitch, float velocity) noexcept;
    void StopNote(uint32_t time) noexcept;
    void EndOfSample(uint32_t time) noexcept;
    void PickRoutine() noexcept;
    int EditedChannel() noexcept;
    float InputValue(int pin) const noexcept;

    // Both flags are fixed at compile time, so a change between mono and stereo, or between steady
    // and streaming pitch, needs another of the four instantiations, not another argument.
    template <bool Stereo, bool StreamingPitch>
    void Play(int offset, int count) noexcept;
    void Silent(int offset, int count) noexcept;
    void GateWrapper(int offset, int count) noexcept;
    // Calls without a null test, so inner_ must hold a routine at all times. The inner parentheses
    // are required because a call binds tighter than ->*.
    void CallInner(int offset, int count) noexcept { (this->*inner_)(offset, count); }

    ProcessFunc inner_ = static_cast<ProcessFunc>(&ug_osc_sf::Silent);
    float* left_ = nullptr;
    float* right_ = nullptr;
    float* gate_ = nullptr;
    float* pitch_ = nullptr;
    float* velocity_ = nullptr;
    // One signal unit is 10 V, so 0.5 is 5 V, the A 440 of the "Pitch" pin.
    float root_pitch_ = 0.5f;  // signal units
    // A tuning of 100 gives 10: a step of 0.1 (1 V) is one octave. A tuning of 50 gives 5, and the
    // same step is half an octave.
    float key_scale_ = 10.0f;  // octaves per signal unit: scale tuning / 10
    // A 22050 Hz sample in a 44100 Hz engine has the ratio 0.5.
    float rate_ratio_ = 1.0f;  // sample rate / engine rate
    std::u16string legacy_name_;
    int16_t bank_number_ = 0;
    int16_t patch_number_ = 0;
    uint8_t ignore_program_change_ = 1;
    // Kept apart from playing_, so that a high gate with nothing sounding can be represented.
    bool gate_held_ = false;
    bool playing_ = false;
};

// Evaluated by the compiler, so Pins() and the helpers it calls must stay constexpr. A new pin
// needs its enumerator before PN_COUNT and its entry in the table.
static_assert(PinTableIsValid(ug_osc_sf::Pins(), ug_osc_sf::PN_COUNT));
