#pragma once
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Trigger to MIDI": a gate with pitch and velocity voltages becomes note-on
// and note-off messages at the exact samples where the gate rises above 0 V
// and falls back. Pitch is 1 V per octave (5 V = note 69, rounded to the
// nearest half step) or 1 V per kHz (0.44 V = note 69, truncated).
class ug_cv_midi : public ug_module<ug_cv_midi> {
public:
    enum Pin { PN_GATE, PN_PITCH, PN_VELOCITY, PN_CHANNEL, PN_MIDI_OUT, PN_FREQ_SCALE, PN_COUNT };
    enum FreqScale : int16_t { FS_VOLT_PER_OCTAVE = 0, FS_VOLT_PER_KHZ = 1 };
    static constexpr const char* kClassName = "ug_cv_midi";
    static constexpr auto Pins()
    {
        using M = ug_cv_midi;
        // Channel 1 unless set; "All" sends on channel 1 as well.
        auto channel = ChannelIn<M>(PN_CHANNEL, &M::channel_);
        channel.description.default_text = u"0";
        return std::array{
            AudioIn<M>(PN_GATE, u"Gate", &M::gate_, u"0", IO_AUDIO_NONLINEAR, u"Triggers the Note on message"),
            AudioIn<M>(PN_PITCH, u"Pitch", &M::pitch_, u"5", IO_AUDIO_NONLINEAR, u"Sets the note pitch"),
            AudioIn<M>(PN_VELOCITY, u"Velocity", &M::velocity_, u"5", IO_AUDIO_NONLINEAR, u"Sets the note velocity"),
            channel,
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_),
            ModulePin<M>{PN_FREQ_SCALE,
                         {.name = u"Freq Scale",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"1 Volt/Octave, 1 Volt/kHz ",
                          .flags = IO_MINIMISED,
                          .notes = u"Switches between 1 Volt per Octave or 1 Volt per kHz response."},
                         &M::freq_scale_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Trigger to MIDI", NAME_TRIGGER_TO_MIDI, GROUP_MIDI, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    static constexpr uint8_t kNoteOffVelocity = 64;

    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The note of a pitch input value (units of 10 V), 0..127. A frequency
    // of 0 Hz or less (or not a number) has no logarithm: it gives note 0,
    // the lowest, as frequencies falling towards it do.
    static int NoteOf(float pitch, int freq_scale) noexcept;
    // trunc(value * 127) within 1..127: a note on never has velocity 0.
    static int VelocityOf(float velocity) noexcept;

private:
    void ScanGate(int offset, int count) noexcept;
    // The note logic at absolute time `time`, reading the inputs at `index`.
    void CheckGate(uint32_t time, int index) noexcept;

    float* gate_ = nullptr;
    float* pitch_ = nullptr;
    float* velocity_ = nullptr;
    midi_output midi_out_;
    bool gate_state_ = false;
    int16_t channel_ = 0;
    int32_t last_note_ = 0;
    int16_t freq_scale_ = FS_VOLT_PER_OCTAVE;
};

static_assert(PinTableIsValid(ug_cv_midi::Pins(), ug_cv_midi::PN_COUNT));
