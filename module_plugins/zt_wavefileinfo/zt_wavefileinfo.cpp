// zt_wavefileinfo: reports facts about a WAV file (name, path, length,
// format, frames, play length, first sampler loop and a status text). The
// processing part resolves the file name when it changes; a thread of the
// module's own (FileJob) walks the file, and the processing part sends the
// result to the panel part, which sets the output pins. No audio.
//
// The file is examined off the audio thread and is not kept open after
// the walk.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "module_plugins/zt_wavefileinfo/WaveFileWalk.h"
#include "vn_sdk/FileJob.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/TextWatch.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;
using wave_info::Record;

namespace {

constexpr int32_t kShown = IO_UI_COMMUNICATION | IO_DSP_AND_UI;
constexpr int32_t kPathBytes = 300;
constexpr int32_t kRecordId = 0;

// Pins of the module's list (the panel part's numbers too).
enum ListPin {
    kWaveFile,
    kFileName,
    kFilePath,
    kFileLength,
    kBits,
    kSampleRate,
    kChannels,
    kFrames,
    kPlayLength,
    kLoopStart,
    kLoopEnd,
    kStatus,
    kPinCount,
};

constexpr PinSpec kPins[] = {
    {"Wave File", DR_IN, DT_STRING, nullptr, "wav", IO_FILENAME},
    {"File Name", DR_OUT, DT_STRING, nullptr, nullptr, kShown},
    {"File Path", DR_OUT, DT_STRING, nullptr, nullptr, kShown},
    {"File Length (bytes)", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Bit Resolution", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Sample Rate", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Channels", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Sample Frames", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Play Length (ms)", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Loop Start (sampleframe)", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"Loop end (sampleframe)", DR_OUT, DT_FLOAT, nullptr, nullptr, kShown},
    {"File Open Staus", DR_OUT, DT_STRING, nullptr, nullptr, kShown},
};
static_assert(std::size(kPins) == kPinCount);

// Runs on the job's thread.
std::unique_ptr<Record> ExamineFile(const std::string& path)
{
    wave_info::WaveFacts facts;
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
    if (file.is_open())
        facts = wave_info::ExamineWave(file);
    else
        facts.status = wave_info::kOpenError;
    return std::make_unique<Record>(wave_info::MakeRecord(path, facts));
}

class Module : public VNModule_base {
public:
    using VNModule_base::VNModule_base;
    ~Module() override
    {
        job_.reset();  // its thread ends before the record goes
        delete record_;
    }

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&file_,       &name_,       &path_text_,  &numbers_[0], &numbers_[1], &numbers_[2],
                                   &numbers_[3], &numbers_[4], &numbers_[5], &numbers_[6], &numbers_[7], &status_text_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        SetSubProcess<&Module::SleepAlways>();
        VNModule_base::Open();
        job_ = std::make_unique<FileJob<Record>>(&ExamineFile);
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        // The same name again is the same file.
        if (pin->index != kWaveFile || !job_ || !file_name_.Changed(file_)) return;
        path_.fill('\0');
        CallHost(HOST_RESOLVE_FILENAME, kWaveFile, kPathBytes, path_.data());
        path_.back() = '\0';
        if (path_[0] == '\0') return;
        job_->Ask(path_.data());
        // Awake until the walk's result has gone to the panel.
        SetSubProcess<&Module::AwaitResult>();
    }

private:
    int32_t SleepAlways(int32_t, int32_t)
    {
        Sleep();
        return 0;
    }

    int32_t AwaitResult(int32_t, int32_t)
    {
        if (!job_->TakeInto(record_)) return 0;
        CallHost(HOST_SEND_GUI_DATA, static_cast<intptr_t>(record_->size()), kRecordId, record_->data());
        SetSubProcess<&Module::SleepAlways>();
        Sleep();
        return 0;
    }

    // Pin variables (the panel part sets the outputs).
    const char* file_ = nullptr;
    const char* name_ = nullptr;
    const char* path_text_ = nullptr;
    std::array<float, 8> numbers_{};
    const char* status_text_ = nullptr;

    TextWatch<kPathBytes> file_name_;
    std::array<char, kPathBytes> path_{};
    std::unique_ptr<FileJob<Record>> job_;
    Record* record_ = nullptr;  // owned; the last one sent
};

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;

    void OnDspData(int32_t, int32_t size, void* data) override
    {
        wave_info::RecordView r;
        if (size < 0 || !wave_info::ReadRecord(data, static_cast<size_t>(size), r)) return;
        GetPin(kFileName).SetText(r.name);
        GetPin(kFilePath).SetText(r.path);
        const float numbers[] = {static_cast<float>(r.file_length),
                                 static_cast<float>(r.bits),
                                 static_cast<float>(r.sample_rate),
                                 static_cast<float>(r.channels),
                                 static_cast<float>(r.frames),
                                 r.play_ms,
                                 r.loop_start,
                                 r.loop_end};
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(numbers)); ++i)
            GetPin(kFileLength + i).SetFloat(numbers[i]);
        GetPin(kStatus).SetText(wave_info::StatusText(r.status));
    }
};

const ModuleType kTypes[] = {{
    .name = "ZT_WaveFileInfo",
    .unique_id = "mivosta ZT_WaveFileInfo module ",
    .about = "ZT WaveFileInfo: facts about the WAV file named at Wave File.\n"
             "File Name, File Path: the file's name and full path.\n"
             "File Length (bytes): from the RIFF header.\n"
             "Bit Resolution, Sample Rate, Channels: from the format chunk.\n"
             "Sample Frames, Play Length (ms): from the data chunk.\n"
             "Loop Start, Loop end (sampleframe): the first loop of a sampler chunk, else 0.\n"
             "File Open Staus: OK or why the file cannot be used (16- or 24-bit PCM, mono or stereo).",
    .module_flags = 256,
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
