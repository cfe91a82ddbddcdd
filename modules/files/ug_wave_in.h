#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ug_module.h"
#include "modules/files/WaveSource.h"
#include "modules/files/WaveStream.h"
#include "registry/ModuleTypeRecord.h"

class FileWorker;
class ULookup;

// The WAV file player of "Audio In" and "Wave Player": a rising "Gate"
// plays the file from its start (again, if it is playing), "Pitch Shift"
// transposes it by 1 V per octave (5 V plays it as recorded) through the
// engine's 8-tap windowed-sinc table, and while the gate is high the file's
// first sampler loop repeats. A full-scale file gives ±5 V (8-bit files
// ±2.5 V).
//
// Files are read on the file worker, never on the audio thread: the file
// named when the engine starts is opened before it runs, a name given while
// it runs is loaded by the worker, and what plays beyond the cached start
// of the file and of its loop is read ahead into a ring.
class ug_wave_in_base : public ug_base {
public:
    enum Pin { PN_GATE, PN_PITCH_SHIFT, PN_LEFT_OUT, PN_RIGHT_OUT, PN_FILE_NAME, PN_MODE, PN_COUNT };
    enum Mode : int16_t { MODE_FILE = 0, MODE_SOUNDCARD_IN = 1 };
    // Frames of the playing window and of the history kept in front of it
    // for the interpolation taps (3 before, 4 after the position).
    static constexpr int kWindowFrames = 2048;
    static constexpr int kHistoryFrames = 8;
    static constexpr int kTapsAhead = 4;
    // The fastest playback: 64 file frames per output sample.
    static constexpr uint32_t kMaxIncrement = 64u << 24;

    template <class M>
    static constexpr auto BasePins(const char16_t* gate_default)
    {
        return std::array{
            AudioIn<M>(PN_GATE, u"Gate", &M::gate_, gate_default, IO_AUDIO_NONLINEAR, u"Triggers wave file playback"),
            ModulePin<M>{PN_PITCH_SHIFT,
                         {.name = u"Pitch Shift",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"5",
                          .enum_list = u"100, 0, 10, 0",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"1 Volt per Octave, 5V = Original Pitch"},
                         &M::pitch_},
            AudioOut<M>(PN_LEFT_OUT, u"Left Out", &M::left_),
            AudioOut<M>(PN_RIGHT_OUT, u"Right Out", &M::right_),
            ModulePin<M>{PN_FILE_NAME,
                         {.name = u"File Name",
                          .datatype = DT_TEXT,
                          .default_text = u"Wavefile",
                          .enum_list = u"wav",
                          .flags = IO_FILENAME,
                          .notes = u"Enter the .WAV filename.  Check the menu 'Audio - Preferences' for the default "
                                   u"directory."},
                         &M::file_name_},
        };
    }

    ug_wave_in_base();
    ~ug_wave_in_base() override;

    void Open() override;
    void Close() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // Increment (8.24 file frames per output sample) for a Pitch Shift
    // value in signal units (0.5 = 5 V).
    uint32_t PitchToIncrement(float pitch) const noexcept;
    const WaveSource* Source() const noexcept { return source_.get(); }
    bool IsPlaying() const noexcept;
    // Window refills that found the read-ahead empty (silence was played).
    int Underruns() const noexcept { return underruns_; }

protected:
    int16_t mode_ = MODE_SOUNDCARD_IN;
    std::u16string file_name_;
    float* gate_ = nullptr;
    float* pitch_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;

private:
    using Playback = void (ug_wave_in_base::*)(int offset, int count) noexcept;

    void ScanGate(int offset, int count) noexcept;
    void PlaySilence(int offset, int count) noexcept;
    template <int Channels, bool StreamingPitch>
    void Play(int offset, int count) noexcept;
    void CallPlayback(int offset, int count) noexcept { (this->*playback_)(offset, count); }

    void StartPlayback(uint32_t time) noexcept;
    void StopOutputs(uint32_t time) noexcept;
    // Moves the window on: keeps its last frames as history and fills the
    // rest in playing order.
    void Refill() noexcept;
    void Fill(int from) noexcept;
    // Offline only: waits for the read-ahead; the frames it gave, 0 when
    // the host plays in real time.
    size_t WaitForStream(float* to, size_t wanted) noexcept;
    void JumpTo(uint64_t frame) noexcept;
    float InputValue(int pin) const noexcept;
    // Loading: at open on the GUI thread, later through the worker.
    void LoadNow(const std::u16string& name);
    void RequestLoad() noexcept;
    void PollLoad() noexcept;
    void ReportLoad(WaveStatus status, const std::u16string& name) noexcept;
    ug_wave_in_base* Original() noexcept;

    std::shared_ptr<WaveSource> source_;
    std::unique_ptr<WaveStream> stream_;
    std::shared_ptr<FileWorker> worker_;
    std::shared_ptr<ULookup> table_holder_;
    const float* table_ = nullptr;

    std::vector<float> window_;  // (kWindowFrames) x channels
    int channels_ = 1;
    int read_index_ = kHistoryFrames;  // window frame at the playing position
    uint32_t fraction_ = 0;
    uint32_t increment_ = 1u << 24;
    bool first_ = true;        // the first output sample plays frame 0
    uint64_t next_frame_ = 0;  // the file frame the next fill copies
    bool data_ended_ = false;  // the window holds the last of the data
    int end_index_ = 0;        // one past the last frame of data in the window
    bool looping_ = false;     // the fill in progress loops
    int underruns_ = 0;

    Playback playback_ = &ug_wave_in_base::PlaySilence;
    int gate_state_ = 0;  // 0 none, 1 static (scanned one block), 2 running
    int pitch_state_ = ST_STOP;
    bool gate_high_ = false;
    bool file_mode_ = false;

    std::u16string attempted_name_;  // the last name a load was made or asked for
    std::u16string wanted_name_;     // a name waiting for the load slot
    bool load_waiting_ = false;
    bool open_failure_shown_ = false;  // on the module the voices were copied from
    bool restart_shown_ = false;
};

// "Audio In": the player with a mode: "File" plays the file, "Soundcard In"
// (the default) gives silence here, as no live input reaches this module.
class ug_wave_in : public ug_module<ug_wave_in, ug_wave_in_base> {
public:
    static constexpr const char* kClassName = "ug_wave_in";
    static constexpr auto Pins()
    {
        using M = ug_wave_in;
        return JoinPins(BasePins<M>(u"1"),
                        std::array{ModulePin<M>{PN_MODE,
                                                {.name = u"Mode",
                                                 .datatype = DT_ENUM,
                                                 .default_text = u"1",
                                                 .enum_list = u"File,Soundcard In",
                                                 .notes = u"Selects either live audio or Wave file playback"},
                                                &M::mode_}});
    }
    static constexpr ModuleTypeRecord kType{u"Audio In", NAME_AUDIO_IN, GROUP_AUDIO_IO,
                                            MI_UNUSED_BIT3 | MI_STRUCTURE_VIEW, &CreateInstance};
};

// "Wave Player": always plays its file.
class ug_wave_player : public ug_module<ug_wave_player, ug_wave_in_base> {
public:
    static constexpr const char* kClassName = "ug_wave_player";
    static constexpr auto Pins() { return BasePins<ug_wave_player>(u"10"); }
    static constexpr ModuleTypeRecord kType{u"Wave Player", NAME_WAVE_PLAYER, GROUP_AUDIO_IO, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    ug_wave_player() { mode_ = MODE_FILE; }
};

static_assert(PinTableIsValid(ug_wave_in::Pins(), ug_wave_in::PN_COUNT));
static_assert(PinTableIsValid(ug_wave_player::Pins(), ug_wave_player::PN_MODE));
