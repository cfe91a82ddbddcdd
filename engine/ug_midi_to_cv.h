/*
 * Declares the module's pin table, which ties settings to members, and the state that carries a
 * note from its event to the audio. Three ramped_output objects move gate, velocity and
 * aftertouch, while target, increment and current values move the pitch. Handlers fill this state
 * at event time and SubProcess consumes it. An increment of zero means that its value is at rest,
 * which both sides test before they announce or render movement.
 */
#pragma once
#include "engine/ramped_output.h"
#include "engine/ug_module.h"
#include "engine/ug_notesource.h"

// "Midi to CV": the note source that turns each voice's notes into control
// voltages: Gate, Pitch (1 V per octave, 5 V = key 69), Velocity and
// Aftertouch; mono and poly modes, note priority, retrigger, portamento and
// bend. Units are 10 V per 1.0.
class ug_midi_to_cv : public ug_module<ug_midi_to_cv, ug_notesource> {
public:
    enum Pin {
        // Numbering continues after the base class's two pins, so this is pin 2 and the table in
        // Pins() must list the base pins first.
        PN_BEND_RANGE = ug_notesource::PN_COUNT,
        PN_GATE,
        // The only output whose samples SubProcess writes itself; the other three are bound to
        // ramped_output objects in Open.
        PN_PITCH,
        PN_VELOCITY,
        PN_AFTERTOUCH,
        PN_MONO_MODE,
        PN_RETRIGGER,
        PN_PORTAMENTO,
        PN_PRIORITY,
        // This pin and PN_RESERVE are declared without a member, so the note code here does not
        // read their values.
        PN_POLYPHONY,
        PN_RESERVE,
        PN_POLY_MODE,
        PN_VOICE_ACTIVE,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_midi_to_cv";
    static constexpr auto Pins()
    {
        using M = ug_midi_to_cv;
        // Shared by the mono, retrigger, portamento and priority pins, so these four carry the
        // same flag.
        constexpr uint32_t kNoPatchChange = IO_IGNORE_PATCH_CHANGE;
        return JoinPins(
            BasePins<M>(),
            std::array{
                ModulePin<M>{PN_BEND_RANGE,
                             {.name = u"Bend Range",
                              .datatype = DT_ENUM,
                              .default_text = u"12",
                              .enum_list = u"range 0,12",
                              .notes = u"Maximum MIDI bender range in semitones"},
                             &M::bend_range},
                ModulePin<M>{PN_GATE,
                             {.name = u"Gate",
                              .direction = DR_OUT,
                              .datatype = DT_FSAMPLE,
                              .default_text = u"0",
                              .notes = u"Use this to control an envelope (ADSR)"}},
                AudioOut<M>(PN_PITCH, u"Pitch", &M::pitch_out_, 0,
                            u"Use this to control an Oscillator or Filter Pitch"),
                ModulePin<M>{PN_VELOCITY,
                             {.name = u"Velocity",
                              .direction = DR_OUT,
                              .datatype = DT_FSAMPLE,
                              .default_text = u"0",
                              .notes = u"Provides MIDI velocity level (How fast you hit the key)"}},
                ModulePin<M>{PN_AFTERTOUCH,
                             {.name = u"Aftertouch",
                              .direction = DR_OUT,
                              .datatype = DT_FSAMPLE,
                              .default_text = u"0",
                              .notes = u"Provides MIDI Aftertouch level"}},
                ModulePin<M>{PN_MONO_MODE,
                             {.name = u"Mono Mode",
                              .datatype = DT_ENUM,
                              .default_text = u"0",
                              .enum_list = u"On=1,Off=0",
                              .flags = kNoPatchChange,
                              .notes = u"Limit sound to one voice. Enables the Retrigger option"},
                             &M::mono_mode},
                ModulePin<M>{PN_RETRIGGER,
                             {.name = u"Retrigger",
                              .datatype = DT_ENUM,
                              .default_text = u"1",
                              .enum_list = u"On=1,Off=0",
                              .flags = kNoPatchChange,
                              .notes = u"Retrigger Envelopes when playing legato (you hit a note before "
                                       u"releasing previous). Used with Mono Mode."},
                             &M::retrigger},
                AudioIn<M>(PN_PORTAMENTO, u"Portamento Time", &M::portamento_in_, u"0",
                           IO_LINEAR_INPUT | kNoPatchChange,
                           u"Time for pitch to slide to a new note (When you play legato)"),
                ModulePin<M>{PN_PRIORITY,
                             {.name = u"Mono Note Priority",
                              .datatype = DT_ENUM,
                              .default_text = u"3",
                              .enum_list = u"Off,Low,High,Last",
                              .flags = kNoPatchChange},
                             &M::mono_note_priority},
                ModulePin<M>{
                    PN_POLYPHONY,
                    {.name = u"Polyphony", .datatype = DT_INT, .default_text = u"6", .flags = IO_NO_AUTOMATION}},
                ModulePin<M>{PN_RESERVE,
                             {.name = u"Polyphony Reserve",
                              .datatype = DT_INT,
                              .default_text = u"3",
                              .flags = IO_NO_AUTOMATION}},
                ModulePin<M>{PN_POLY_MODE,
                             {.name = u"Polyphony Mode",
                              .datatype = DT_ENUM,
                              .default_text = u"1",
                              .enum_list = u"Soft Steal, Hard Steal, Overlap"},
                             &M::polyphony_mode},
                ModulePin<M>{PN_VOICE_ACTIVE,
                             {.name = u"Voice/Active",
                              .datatype = DT_FLOAT,
                              .flags = IO_PRIVATE | IO_HOST_CONNECT | IO_POLYPHONIC},
                             &M::voice_active_},
            });
    }
    // Gate delay after a note-on or note-off, in samples.
    static constexpr int kGateDelay = 3;

    ug_midi_to_cv();
    void Open() override;
    void Resume() noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    // Adds one reaction to the base class's channel handling: a change on PN_VOICE_ACTIVE makes
    // the next velocity jump.
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void OnMidiMessage(int length, const uint8_t* bytes) noexcept override;
    // Takes the pitch separately from the key, in 1/16384 semitones, so a tuned note need not
    // match its key number.
    void NoteOn(int key, int velocity, int32_t pitch) noexcept override;
    void NoteOff(int key, int velocity) noexcept override;
    void PitchBend(float bend) noexcept override;
    // Expects pressure already scaled to 0..1; the base class divides the 7-bit value by 127.
    void Aftertouch(float pressure) noexcept override;
    // Expects pitch in output units, where 0.5 is key 69 and 1/120 is a semitone, unlike NoteOn.
    void Retune(float pitch) noexcept override;
    void SubProcess(int offset, int count) noexcept override;

    // Glide length in samples for a "Portamento Time" value x (10 V units):
    // 2^(10x - 26/3) seconds; 0 when that is shorter than one sample.
    static double GlideSamples(float x, float sample_rate) noexcept;
    // Where the slide is heading, without bend; during a glide the pitch output is still on its
    // way there.
    float PitchTarget() const noexcept { return slide_target_; }

    // Semitones at full bend. NoteOn and PitchBend divide by 120 to reach output units, so 12
    // gives 0.1, or 1 V.
    int16_t bend_range = 12;

private:
    // Static and taking ug_base* because ScheduleCall stores a plain callback; both cast back to
    // this class, so they must be scheduled only by its own instances.
    static void GateOn(ug_base* m);
    static void GateOff(ug_base* m);
    // Puts the processing routine back after the module slept.
    void Reinstate();
    // Portamento time at the current sample of the block, or 0 while no input buffer is attached.
    float PortamentoInput() const noexcept;

    // gate_.current also tells NoteOn whether the previous note is still held, which decides
    // legato.
    ramped_output gate_;
    ramped_output velocity_;
    ramped_output aftertouch_;
    // Fetched in Open; SubProcess skips pitch rendering while it is null.
    float* pitch_out_ = nullptr;
    float* portamento_in_ = nullptr;
    // The slide as heard, advanced sample by sample. Output pitch is slide_current_ +
    // bend_current_.
    float slide_target_ = 0.5f;
    float slide_increment_ = 0.0f;
    float slide_current_ = 0.5f;
    // The same glide tracked in whole sub-blocks. It keeps moving when no pitch samples are
    // written and gives the next note its starting point.
    float block_target_ = 0.5f;
    float block_increment_ = 0.0f;
    float block_position_ = 0.5f;
    // Bend offset in output units, kept apart from the slide so that either can end or restart
    // without disturbing the other.
    float bend_target_ = 0.0f;
    float bend_increment_ = 0.0f;
    float bend_current_ = 0.0f;
    // Sample at which the gate last opened; GateOff compares it with the clock to avoid a gate of
    // zero length.
    uint32_t gate_on_time_ = 0;
    // Set at first, by Resume and by a change of PN_VOICE_ACTIVE; NoteOn clears it once the
    // velocity has jumped.
    bool velocity_jump_ = true;
    // Storage for the pin: the note code reacts to the pin changing, not to this value.
    float voice_active_ = 0.0f;
};

// Checks the table against the enum at compile time, so a pin added to one but not the other can
// stop the build.
static_assert(PinTableIsValid(ug_midi_to_cv::Pins(), ug_midi_to_cv::PN_COUNT));
