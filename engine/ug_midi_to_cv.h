#pragma once
#include "engine/ramped_output.h"
#include "engine/ug_notesource.h"

// "Midi to CV": the note source that turns each voice's notes into control
// voltages: Gate, Pitch (1 V per octave, 5 V = key 69), Velocity and
// Aftertouch; mono and poly modes, note priority, retrigger, portamento and
// bend. Units are 10 V per 1.0.
class ug_midi_to_cv : public ug_notesource {
public:
    enum Pin {
        PN_BEND_RANGE = 2, PN_GATE = 3, PN_PITCH = 4, PN_VELOCITY = 5, PN_AFTERTOUCH = 6, PN_MONO_MODE = 7,
        PN_RETRIGGER = 8, PN_PORTAMENTO = 9, PN_PRIORITY = 10, PN_POLYPHONY = 11, PN_RESERVE = 12,
        PN_POLY_MODE = 13, PN_VOICE_ACTIVE = 14,
    };
    // Gate delay after a note-on or note-off, in samples.
    static constexpr int kGateDelay = 3;

    ug_midi_to_cv();
    static ug_base* CreateInstance() { return new ug_midi_to_cv(); }
    ug_base* Create() override { return new ug_midi_to_cv(); }
    const char* GetClassName() const override { return "ug_midi_to_cv"; }

    void ListPins(PinList& pins) override;
    void Open() override;
    void Resume() override;
    void HandleEvent(VarnolaEvent* e) override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;
    void OnMidiMessage(int length, const uint8_t* bytes) override;
    void NoteOn(int key, int velocity, int32_t pitch) override;
    void NoteOff(int key, int velocity) override;
    void PitchBend(float bend) override;
    void Aftertouch(float pressure) override;
    void Retune(float pitch) override;
    void SubProcess(int offset, int count) override;

    // Glide length in samples for a "Portamento Time" value x (10 V units):
    // 2^(10x - 26/3) seconds; 0 when that is shorter than one sample.
    static double GlideSamples(float x, float sample_rate) noexcept;
    float PitchTarget() const noexcept { return slide_target_; }

    int16_t bend_range = 12;

private:
    static void GateOn(ug_base* m);
    static void GateOff(ug_base* m);
    // Puts the processing routine back after the module slept.
    void Reinstate();
    float PortamentoInput() const noexcept;

    ramped_output gate_;
    ramped_output velocity_;
    ramped_output aftertouch_;
    float* pitch_out_ = nullptr;
    float* portamento_in_ = nullptr;
    float slide_target_ = 0.5f;
    float slide_increment_ = 0.0f;
    float slide_current_ = 0.5f;
    float block_target_ = 0.5f;
    float block_increment_ = 0.0f;
    float block_position_ = 0.5f;
    float bend_target_ = 0.0f;
    float bend_increment_ = 0.0f;
    float bend_current_ = 0.0f;
    uint32_t gate_on_time_ = 0;
    bool velocity_jump_ = true;
    float voice_active_ = 0.0f;
};
