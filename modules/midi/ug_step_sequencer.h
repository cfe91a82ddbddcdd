#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_control.h"
#include "engine/ug_module.h"
#include "modules/midi/MidiBar.h"
#include "modules/midi/PatternSource.h"
#include "registry/ModuleTypeRecord.h"

// The processing side of "Step Sequencer" and "Drum Sequencer": plays the
// bars its document renders (one pattern a bar, or the song chain), one
// step per MIDI clock, clocked by itself at the document's tempo or by the
// MIDI clock arriving at "MIDI In"; transposes its notes by the last note
// played into "MIDI In" (60 plays them as written), and sends clock, start,
// continue and stop on.
//
// Threads: the document sets the tempo and the reload mark from the GUI
// thread and reads the beat and the song position back, all through
// atomics; the pattern data is read through PatternSource on the audio
// thread.
class ug_step_sequencer : public ug_module<ug_step_sequencer, ug_control> {
public:
    enum Pin { PN_CHANNEL, PN_MIDI_IN, PN_IGNORE_PROGRAM_CHANGE, PN_MIDI_OUT, PN_CLOCK_SYNC, PN_COUNT };
    enum ClockSync : int16_t { CS_INTERNAL = 0, CS_MIDI_IN = 1 };
    static constexpr const char* kClassName = "ug_step_sequencer";
    static constexpr auto Pins()
    {
        using M = ug_step_sequencer;
        return std::array{
            ChannelIn<M>(PN_CHANNEL, &M::channel_),
            MidiIn<M>(PN_MIDI_IN, &M::midi_in_, 0, u"Used to Sync tempo to an external MIDI clock source."),
            ModulePin<M>{PN_IGNORE_PROGRAM_CHANGE,
                         {.name = u"Ignore Program Change",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Prevents this responding to patch changes from 'Patch Select' module"},
                         &M::ignore_program_change_},
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_, 0, u"Connect this to a Synth.  Also outputs MIDI time sync info."),
            ModulePin<M>{PN_CLOCK_SYNC,
                         {.name = u"Clock Sync",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"Internal,MIDI In",
                          .flags = IO_MINIMISED,
                          .notes = u"Synchronise Timing to MIDI Input, or Self-Generate Timing"},
                         &M::clock_sync_},
        };
    }
    static constexpr ModuleTypeRecord kStepSequencerType{u"Step Sequencer", NAME_STEP_SEQUENCER, GROUP_HIDDEN,
                                                         MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};
    static constexpr ModuleTypeRecord kDrumSequencerType{u"Drum Sequencer", NAME_DRUM_SEQUENCER, GROUP_HIDDEN,
                                                         MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    static constexpr int kClocksPerQuarter = 24;
    static constexpr float kMinBpm = 1.0f;
    static constexpr float kMaxBpm = 300.0f;
    static constexpr float kDefaultBpm = 120.0f;
    static constexpr int32_t kNotSounding = 9999;
    static constexpr int32_t kBeatOn = 100;
    static constexpr int32_t kMiddleC = 60;

    ug_step_sequencer();

    // GUI thread, engine stopped: the document the bars come from (not owned;
    // null plays empty bars).
    void SetPatternSource(PatternSource* source) noexcept { source_ = source; }
    // Any thread: the tempo, 1 to 300 bpm (applies from the next clock).
    void SetTempo(float bpm) noexcept;
    float Tempo() const noexcept { return bpm_.load(std::memory_order_relaxed); }
    // Any thread: the pattern data changed; the next bar fetches it anew.
    void MarkReload() noexcept { reload_.store(true, std::memory_order_release); }
    // Any thread (the document's refresh): 100 on the beat, 0 between.
    int32_t BeatIndicator() const noexcept { return beat_.load(std::memory_order_relaxed); }
    // Any thread: the chain position of the bar playing.
    int32_t SongPosition() const noexcept { return song_position_.load(std::memory_order_relaxed); }

    void Open() override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    static void ClockThunk(ug_base* m) { static_cast<ug_step_sequencer*>(m)->OnScheduledClock(); }
    void OnScheduledClock() noexcept;
    void OnClock() noexcept;
    void ScheduleNextClock() noexcept;
    void NextBar() noexcept;
    void OnMidiIn(int count, const uint8_t* bytes) noexcept;
    void PlayIterator(MidiBarIterator& it) noexcept;
    void Play(uint32_t message) noexcept;
    void Rewind() noexcept;
    void AllNotesOff() noexcept;
    void Send(uint32_t message) noexcept { midi_out_.SendShortMsg(sample_clock, message); }
    uint32_t Channel() const noexcept;

    int16_t clock_sync_ = CS_INTERNAL;
    int32_t chain_position_ = 0;
    std::atomic<int32_t> beat_{0};
    std::atomic<int32_t> song_position_{0};
    int32_t clocks_in_bar_ = 0;
    bool chain_ended_ = false;
    bool running_ = false;  // MIDI In sync: between start (or continue) and stop
    bool clock_pending_ = false;
    std::array<MidiBar, 2> bars_;
    int current_bar_ = 0;
    MidiBarIterator a_;
    MidiBarIterator b_;
    MidiBarIterator* current_it_ = &a_;  // the iterator of the bar playing
    std::atomic<bool> reload_{false};
    std::atomic<float> bpm_{kDefaultBpm};
    float fraction_ = 0.0f;
    int32_t transposition_ = 0;
    std::array<int32_t, 128> sounding_{};  // transposition a stored note started with
    midi_output midi_out_;
    uint8_t midi_in_ = 0;
    int16_t channel_ = -1;
    PatternSource* source_ = nullptr;
};

static_assert(PinTableIsValid(ug_step_sequencer::Pins(), ug_step_sequencer::PN_COUNT));
