#include "modules/files/ug_wave_out.h"

#include <chrono>
#include <cmath>

#include "engine/EngineHost.h"
#include "engine/FileWorker.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "modules/files/OfflineRendering.h"
#include "platform/text/CString.h"
#include "platform/text/NumberText.h"
#include "platform/win/ProcessStart.h"
#include "platform/win/StoredPath.h"

namespace {

constexpr const char16_t* kWaveExtension = u"wav";
// Changes before this sample are the initial pin values of the run.
constexpr uint32_t kStartSamples = 6;
// The worker is woken when this much has been staged since the last time
// (it also looks by itself every few milliseconds).
constexpr uint64_t kWakeFrames = 4096;

// The recorder may wait for its file worker only while the host renders
// offline.
bool MayWait(void* context) noexcept
{
    return HostRendersOffline(*static_cast<const ug_base*>(context));
}

uint64_t NowMicroseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::u16string Text(const std::string& s)
{
    return CString::FromUtf8(s).str();
}

}  // namespace

ug_wave_out_base::ug_wave_out_base()
{
    flags |= UGF_BARRIER;
}

ug_wave_out_base::~ug_wave_out_base()
{
    // A recording cut short by unloading still gets its header.
    if (worker_ && recording_) worker_->Remove(recording_.get());
    recording_.reset();
}

float ug_wave_out_base::GetSecondsPlayed() const noexcept
{
    const VnAudioMaster* master = AudioMaster();
    return master ? static_cast<float>(master->Position()) / GetSampleRate() : 0.0f;
}

uint64_t ug_wave_out_base::TimeLimitFrames() const noexcept
{
    const double frames = std::trunc(static_cast<double>(GetSampleRate()) * sample_time_);
    // No limit (other than the format's) for a time that is not a positive number.
    if (!(frames > 0.0) || !(frames < 1e18)) return UINT64_MAX;
    return static_cast<uint64_t>(frames);
}

std::u16string ug_wave_out_base::StatsText(double rendered, double elapsed)
{
    std::u16string text = Text(vn::text::FormatDouble(rendered, 'f', 1)) + u" seconds of sound rendered in " +
                          Text(vn::text::FormatDouble(elapsed, 'f', 2)) + u" s.";
    // Faster than the clock can tell: no ratio to give.
    if (elapsed > 0.0 && std::isfinite(elapsed))
        text += u"  Efficiency = " + Text(vn::text::FormatDouble(rendered * 100.0 / elapsed, 'f', 2)) + u"%";
    return text + u"\n";
}

void ug_wave_out_base::Open()
{
    ug_base::Open();
    const UPlug* right = PlugAt(PN_RIGHT);
    channels_ = right && right->IsConnected() ? 2 : 1;
    restart_shown_ = false;
    write_error_shown_ = false;
    unannounced_frames_ = 0;
    start_ms_ = NowMicroseconds();
    SetProcessFunction(&ug_base::TrySleep);
    if (mode_ == MODE_NO_AUDIO) {
        const uint64_t frames = TimeLimitFrames();
        if (frames != UINT64_MAX) ScheduleCall(sample_clock + static_cast<uint32_t>(frames - 1), &HaltEngine);
        return;
    }
    // "Speaker": no sound device behind this module, nothing to write.
    if (mode_ != MODE_FILE) return;
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    if (!host) return;
    const CString path = host->ResolveFilename(CString(file_name_), CString(kWaveExtension));
    WaveWriteFormat format;
    format.channels = channels_;
    format.rate = static_cast<uint32_t>(GetSampleRate());
    format.is_float = format_ == FORMAT_FLOAT;
    recording_ = std::make_unique<WaveRecording>();
    std::string error;
    if (file_name_.empty() || !recording_->Open(vn::win::ToOsPath(path.view()), format, TimeLimitFrames(), &error)) {
        recording_.reset();
        ShowMessage(u"File open error : " + path.str());
        AudioMaster()->Halt();
        SetProcessFunction(&ug_base::ProcessNothing);
        return;
    }
    worker_ = AudioMaster()->GetFileWorker();
    recording_->SetWaiting(worker_.get(), &MayWait, this);
    worker_->Add(recording_.get());
    if (channels_ == 2)
        SetProcessFunction(&ug_wave_out_base::Record<true>);
    else
        SetProcessFunction(&ug_wave_out_base::Record<false>);
}

void ug_wave_out_base::HaltEngine(ug_base* m)
{
    if (VnAudioMaster* master = m->AudioMaster()) master->Halt();
}

template <bool Stereo>
void ug_wave_out_base::Record(int offset, int count) noexcept
{
    const bool going = recording_->Stage(left_ + offset, (Stereo ? right_ : left_) + offset, count);
    unannounced_frames_ += static_cast<uint64_t>(count);
    if (unannounced_frames_ >= kWakeFrames || !going) {
        unannounced_frames_ = 0;
        worker_->Wake();
    }
    if (recording_->WriteFailed() && !write_error_shown_) {
        write_error_shown_ = true;
        ShowMessage(u"Error writing file");
        AudioMaster()->Halt();
    }
    if (!going) {
        // The time limit (or the format's size limit): the worker completes
        // the file now; the engine is asked to halt.
        AudioMaster()->Halt();
        SetProcessFunction(&ug_base::ProcessNothing);
    }
}

void ug_wave_out_base::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    // The file and its format were chosen when the engine started.
    if ((pin == PN_FILE_NAME || pin == PN_FOURTH) && sample_clock >= kStartSamples && !restart_shown_) {
        restart_shown_ = true;
        ShowMessage(u"For change to take effect, Restart sound");
    }
}

void ug_wave_out_base::ReportEnd(const WaveRecording::Result& r)
{
    if (r.outcome == WaveRecording::Outcome::WRITE_FAILED) {
        if (r.header_failed)
            ShowMessage(u"Error writing file header");
        else if (!write_error_shown_)
            ShowMessage(u"Error writing file");
        if (!r.error.empty())
            ShowMessage(u"The recording stays in " + vn::win::FromOsPath(recording_->Names().recording_path));
    }
    if (r.size_limit) ShowMessage(u"The recording reached the largest size a WAVE file can hold and stopped there");
    if (r.lost_frames > 0)
        ShowMessage(Text(vn::text::FormatUnsigned(r.lost_frames)) +
                    u" samples were lost: the file could not be written fast enough");
    if (r.outcome == WaveRecording::Outcome::KEPT && play_wavefile_) {
        const std::filesystem::path& kept = recording_->Names().final_path;
        // The name goes as one word: quotes or spaces in it add no arguments.
        vn::win::StartProcess({u"aplay", u"-q", vn::win::FromOsPath(kept)}, kept.parent_path());
    }
}

void ug_wave_out_base::Close()
{
    if (recording_) {
        if (worker_) worker_->Remove(recording_.get());
        ReportEnd(recording_->Finish());
        recording_.reset();
    }
    worker_.reset();
    if (report_stats_ && (mode_ == MODE_FILE || mode_ == MODE_NO_AUDIO)) {
        const double elapsed = static_cast<double>(NowMicroseconds() - start_ms_) / 1e6;
        ShowMessage(StatsText(GetSecondsPlayed(), elapsed));
    }
    ug_base::Close();
}

template void ug_wave_out_base::Record<false>(int, int) noexcept;
template void ug_wave_out_base::Record<true>(int, int) noexcept;
