#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "modules/midi/BackgroundWorker.h"
#include "modules/midi/MidiFileImage.h"
#include "modules/midi/StandardMidiFile.h"
#include "registry/ModuleTypeRecord.h"

// "MIDI Player": plays a Standard MIDI File (formats 0 and 1, quarter-note
// or SMPTE time) on the engine's sample clock, every event at its exact
// sample whatever the host's block size, with MIDI clock (24 a quarter
// note), Start when a file is taken up and Stop at the end of the sequence,
// which can loop. The tempo comes from the file's Set Tempo events or the
// Tempo input (10 V = 100 bpm), 10 to 300 bpm.
//
// Files are never read on the audio thread: the file named when the engine
// opens is read then (GUI thread); a name given while it runs is read by
// the module's loader thread and taken up when ready. A damaged file is
// reported once when it is taken up and plays nothing.
class ug_midi_player : public ug_module<ug_midi_player> {
public:
    enum Pin { PN_FILE_NAME, PN_TEMPO, PN_MIDI_OUT, PN_IGNORE_TEMPO, PN_LOOP_MODE, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_player";
    static constexpr auto Pins()
    {
        using M = ug_midi_player;
        return std::array{
            ModulePin<M>{PN_FILE_NAME,
                         {.name = u"File Name",
                          .datatype = DT_TEXT,
                          .default_text = u"popcorn",
                          .enum_list = u"mid",
                          .flags = IO_FILENAME,
                          .notes = u"A MIDI filename(*.mid)"},
                         &M::file_name_},
            ModulePin<M>{PN_TEMPO,
                         {.name = u"Tempo",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"12",
                          .enum_list = u"16,5,16,5",
                          .flags = IO_LINEAR_INPUT,
                          .notes = u"10V = 100 bpm"},
                         &M::tempo_in_},
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_),
            ModulePin<M>{PN_IGNORE_TEMPO,
                         {.name = u"Ignore MIDI tempo Changes",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Tempo is usually set by the MIDI file, this setting overrides it."},
                         &M::ignore_tempo_},
            ModulePin<M>{PN_LOOP_MODE,
                         {.name = u"Loop Mode",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Entire sequence loops from end, back to beginning"},
                         &M::loop_mode_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"MIDI Player", NAME_MIDI_PLAYER, GROUP_MIDI, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    static constexpr double kMinBpm = 10.0;
    static constexpr double kMaxBpm = 300.0;
    static constexpr int kClocksPerQuarter = 24;
    // Positions count in 1/24 ticks, so that a MIDI clock falls on a whole
    // position for any division.
    static constexpr uint64_t kFinePerTick = 24;
    // The longest wait: at 10 bpm a clock is due every quarter second, so
    // only an absurd sample rate comes near it.
    static constexpr uint32_t kMaxWait = 1u << 30;
    // How often the audio side looks for a file the loader has read.
    static constexpr uint32_t kLoadPollSamples = 256;
    static constexpr int kMaxNameChars = 4096;

    ug_midi_player();
    ~ug_midi_player() override;

    void Open() override;
    void Close() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The tempo in use (bpm) and the samples of one tick (audio thread, or
    // tests between blocks).
    double Bpm() const noexcept { return bpm_; }
    double SamplesPerTick() const noexcept { return samples_per_tick_; }

private:
    struct Track {
        smf::TrackReader reader;
        uint64_t next_tick = 0;  // absolute tick of the next event
        bool done = true;
    };
    enum LoadState : int { LOAD_IDLE, LOAD_REQUESTED, LOAD_DONE };

    static void WakeThunk(ug_base* m) { static_cast<ug_midi_player*>(m)->OnWake(); }
    static void PollThunk(ug_base* m) { static_cast<ug_midi_player*>(m)->OnLoadPoll(); }

    void OnWake() noexcept;
    void OnLoadPoll() noexcept;
    // Takes up a file: All Notes Off, its messages, then playback from
    // tick 0 and MIDI Start (audio thread).
    void TakeUp(std::unique_ptr<MidiFileImage> image) noexcept;
    void Rewind() noexcept;
    void PlayEvent(const smf::Event& e) noexcept;
    void SetTempo(double bpm) noexcept;
    void SetTempoFromPin() noexcept;
    void SendAllNotesOff() noexcept;
    void Report(const MidiFileImage& image) noexcept;
    // Hands an image to the loader thread to delete.
    void Retire(std::unique_ptr<MidiFileImage> image) noexcept;
    // Asks the loader for the file now named on the pin.
    void RequestLoad() noexcept;
    void LoaderWork();

    // Pin values.
    std::u16string file_name_ = u"popcorn";
    float* tempo_in_ = nullptr;
    midi_output midi_out_;
    uint8_t ignore_tempo_ = 0;
    uint8_t loop_mode_ = 0;

    // Playback (audio thread).
    std::unique_ptr<MidiFileImage> image_;
    std::array<Track, MidiFileImage::kMaxTracks> tracks_{};
    size_t track_count_ = 0;
    uint64_t current_ = 0;     // position, fine units
    uint64_t next_clock_ = 0;  // fine units
    uint64_t clock_step_ = 0;  // fine units between clocks
    uint64_t next_event_ = 0;  // fine units
    double samples_per_tick_ = 0.0;
    double fraction_ = 0.0;  // of a sample, carried between waits
    double bpm_ = 120.0;
    bool scheduled_ = false;

    // Loading.
    std::u16string title_;                      // for messages; taken at open
    EngineHost* host_ = nullptr;                // opens files for the loader
    std::unique_ptr<MidiFileImage> preloaded_;  // read at open, taken up by the first name
    bool load_pending_ = false;                 // audio: a newer name waits for the loader
    bool polling_ = false;
    std::atomic<int> load_state_{LOAD_IDLE};
    std::array<char16_t, kMaxNameChars> request_name_{};
    size_t request_length_ = 0;
    MidiFileImage* loaded_ = nullptr;                       // loader to audio, under load_state_
    std::array<std::atomic<MidiFileImage*>, 2> retired_{};  // audio to loader, which deletes them
    std::unique_ptr<MidiFileImage> stranded_;               // no slot was free; deleted at close
    std::u16string last_reported_;                          // loader: the last messages given, not repeated
    BackgroundWorker loader_{std::chrono::milliseconds(5)};
};

static_assert(PinTableIsValid(ug_midi_player::Pins(), ug_midi_player::PN_COUNT));
