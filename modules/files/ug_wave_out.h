#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ug_module.h"
#include "modules/files/WaveRecording.h"
#include "registry/ModuleTypeRecord.h"

class FileWorker;

// The WAV file recorder of "Audio Out" and "Wave Recorder": records "Left
// (Mono)", and "Right" when it is wired, as 16-bit PCM or 32-bit float,
// for "Sample Time" seconds (then it asks the engine to halt). The samples
// go to the file worker, which writes them; the file is complete whenever
// the recording ends. Each engine run records a new take (see
// RecordingTakes): the named file is the latest take worth keeping.
class ug_wave_out_base : public ug_base {
public:
    enum Mode : int16_t { MODE_FILE = 0, MODE_SPEAKER = 1, MODE_NO_AUDIO = 2 };
    enum Format : int16_t { FORMAT_16_BIT = 0, FORMAT_FLOAT = 1 };
    // The pins both modules have at these places.
    enum SharedPin { PN_LEFT, PN_RIGHT, PN_FILE_NAME, PN_FOURTH };
    static constexpr const char16_t* kTimeHint = u"Sets length of WAV file, in seconds";

    template <class M>
    static constexpr ModulePin<M> LeftPin()
    {
        return AudioIn<M>(PN_LEFT, u"Left (Mono)", &M::left_, u"0", IO_LINEAR_INPUT);
    }
    template <class M>
    static constexpr ModulePin<M> RightPin()
    {
        return AudioIn<M>(PN_RIGHT, u"Right", &M::right_, u"0", IO_LINEAR_INPUT);
    }
    template <class M>
    static constexpr ModulePin<M> FileNamePin()
    {
        return {PN_FILE_NAME,
                {.name = u"File Name",
                 .datatype = DT_TEXT,
                 .default_text = u"Wavefile",
                 .enum_list = u"wav",
                 .flags = IO_FILENAME,
                 .notes = u"Enter the .WAV filename.  Check the menu 'Audio - Preferences' for the default directory."},
                &M::file_name_};
    }
    template <class M>
    static constexpr ModulePin<M> TimePin(int id, const char16_t* name)
    {
        return {id,
                {.name = name, .datatype = DT_DOUBLE, .default_text = u"4", .flags = IO_MINIMISED, .notes = kTimeHint},
                &M::sample_time_};
    }
    template <class M>
    static constexpr ModulePin<M> PlayPin(int id)
    {
        return {id,
                {.name = u"Play Wavefile",
                 .datatype = DT_BOOL,
                 .default_text = u"0",
                 .flags = IO_MINIMISED,
                 .notes = u"Plays sound once it is written to file"},
                &M::play_wavefile_};
    }
    template <class M>
    static constexpr ModulePin<M> StatsPin(int id)
    {
        return {id,
                {.name = u"Report Stats",
                 .datatype = DT_BOOL,
                 .default_text = u"0",
                 .flags = IO_MINIMISED,
                 .notes = u"After writing to File, shows efficiency statistics"},
                &M::report_stats_};
    }
    template <class M>
    static constexpr ModulePin<M> FormatPin(int id)
    {
        return {id,
                {.name = u"Format",
                 .datatype = DT_ENUM,
                 .default_text = u"0",
                 .enum_list = u"16 bit, 32 bit float",
                 .flags = IO_MINIMISED,
                 .notes = u"Sets the file format"},
                &M::format_};
    }

    ug_wave_out_base();
    ~ug_wave_out_base() override;

    void Open() override;
    void Close() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The engine's seconds since the run began (the output family's query).
    float GetSecondsPlayed() const noexcept;
    // The recording of this run (tests); null when it records none.
    const WaveRecording* Recording() const noexcept { return recording_.get(); }
    int Channels() const noexcept { return channels_; }

    // The statistics text: rendered and elapsed seconds, and their ratio as
    // a percentage when the time taken could be measured.
    static std::u16string StatsText(double rendered, double elapsed);

protected:
    float* left_ = nullptr;
    float* right_ = nullptr;
    std::u16string file_name_;
    double sample_time_ = 4.0;
    uint8_t play_wavefile_ = 0;
    uint8_t report_stats_ = 0;
    int16_t format_ = FORMAT_16_BIT;
    int16_t mode_ = MODE_FILE;

private:
    template <bool Stereo>
    void Record(int offset, int count) noexcept;
    static void HaltEngine(ug_base* m);
    void ReportEnd(const WaveRecording::Result& result);
    uint64_t TimeLimitFrames() const noexcept;

    std::unique_ptr<WaveRecording> recording_;
    std::shared_ptr<FileWorker> worker_;
    int channels_ = 1;
    uint64_t start_ms_ = 0;
    uint64_t unannounced_frames_ = 0;  // staged since the worker was last woken
    bool restart_shown_ = false;
    bool write_error_shown_ = false;
};

// "Audio Out": a mode chooses a file ("File"), nothing ("Speaker": no
// sound device is behind this module) or a timed render without a file
// ("No Audio", for the statistics).
class ug_wave_out : public ug_module<ug_wave_out, ug_wave_out_base> {
public:
    enum Pin { PN_MODE = 3, PN_SAMPLE_TIME, PN_PLAY_WAVEFILE, PN_REPORT_STATS, PN_FORMAT, PN_COUNT };
    static constexpr const char* kClassName = "ug_wave_out";
    static constexpr auto Pins()
    {
        using M = ug_wave_out;
        return std::array{
            LeftPin<M>(),
            RightPin<M>(),
            FileNamePin<M>(),
            ModulePin<M>{PN_MODE,
                         {.name = u"Mode",
                          .datatype = DT_ENUM,
                          .default_text = u"1",
                          .enum_list = u"File,Speaker,No Audio",
                          .notes = u"'File' mode directs output to a WAV file, 'Speaker' to the default DirectSound "
                                   u"device"},
                         &M::mode_},
            TimePin<M>(PN_SAMPLE_TIME, u"Sample Time"),
            PlayPin<M>(PN_PLAY_WAVEFILE),
            StatsPin<M>(PN_REPORT_STATS),
            FormatPin<M>(PN_FORMAT),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Audio Out", NAME_AUDIO_OUT, GROUP_AUDIO_IO,
                                            MI_UNUSED_BIT3 | MI_STRUCTURE_VIEW, &CreateInstance};
};

// "Wave Recorder": always records to its file.
class ug_wave_recorder : public ug_module<ug_wave_recorder, ug_wave_out_base> {
public:
    enum Pin { PN_FORMAT = 3, PN_TIME_LIMIT, PN_PLAY_WAVEFILE, PN_REPORT_STATS, PN_COUNT };
    static constexpr const char* kClassName = "ug_wave_recorder";
    static constexpr auto Pins()
    {
        using M = ug_wave_recorder;
        return std::array{
            LeftPin<M>(),
            RightPin<M>(),
            FileNamePin<M>(),
            FormatPin<M>(PN_FORMAT),
            TimePin<M>(PN_TIME_LIMIT, u"Time Limit"),
            PlayPin<M>(PN_PLAY_WAVEFILE),
            StatsPin<M>(PN_REPORT_STATS),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Wave Recorder", NAME_WAVE_RECORDER, GROUP_AUDIO_IO, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
};

static_assert(PinTableIsValid(ug_wave_out::Pins(), ug_wave_out::PN_COUNT));
static_assert(PinTableIsValid(ug_wave_recorder::Pins(), ug_wave_recorder::PN_COUNT));
