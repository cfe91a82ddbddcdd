/*
 * Plays a WAV file at a variable pitch, started by a rising edge of the gate, with 8-tap
 * interpolation between frames. ScanGate splits a block at the gate's edges and runs the current
 * playback_ on each stretch; StartPlayback chooses a Play variant, which reads frames from
 * window_. Refill and Fill keep that window supplied from the source's caches and from the
 * WaveStream that the file worker fills. A file name that changes during a run goes out through
 * RequestLoad and comes back through PollLoad, which ScanGate and PlaySilence call.
 */
#include "modules/files/ug_wave_in.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/EngineHost.h"
#include "engine/FileWorker.h"
#include "engine/LookupTable.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "modules/files/OfflineRendering.h"

namespace {

constexpr int kPhaseShift = 19;
constexpr uint32_t kWeightMask = 0x7FFFF;
constexpr float kWeightScale = 524288.0f;       // 2^19
constexpr float kOutputScale = 1.0f / 1048576;  // 2^-20: half the interpolated value
constexpr uint32_t kFractionMask = 0xFFFFFF;
constexpr float kFixedOne = 16777216.0f;  // 2^24
// "File Name" changes at the start of a run are the initial values.
constexpr uint32_t kStartSamples = 5;

const char16_t* const kRestartText = u"For change to take effect, Restart sound";

}  // namespace

ug_wave_in_base::ug_wave_in_base()
{
    attempted_name_.reserve(WaveStream::kMaxNameLength);
    wanted_name_.reserve(WaveStream::kMaxNameLength);
    SetProcessFunction(&ug_wave_in_base::PlaySilence);
}

ug_wave_in_base::~ug_wave_in_base()
{
    // The worker must let go of the stream before the member is destroyed, or it would go on
    // servicing a dead client.
    if (worker_ && stream_) worker_->Remove(stream_.get());
}

ug_wave_in_base* ug_wave_in_base::Original() noexcept
{
    auto* original = dynamic_cast<ug_wave_in_base*>(GetCloneOriginal());
    return original ? original : this;
}

float ug_wave_in_base::InputValue(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

void ug_wave_in_base::Open()
{
    ug_base::Open();
    table_holder_ = GetInterpolationTable();
    table_ = table_holder_->Data();
    file_mode_ = mode_ == MODE_FILE;
    restart_shown_ = false;
    window_.assign(static_cast<size_t>(kWindowFrames) * WaveStream::kMaxChannels, 0.0f);
    playback_ = &ug_wave_in_base::PlaySilence;
    gate_high_ = false;
    ResetStaticCount();
    TransmitPinState(PN_LEFT_OUT, sample_clock, ST_STATIC);
    TransmitPinState(PN_RIGHT_OUT, sample_clock, ST_STATIC);
    SetProcessFunction(&ug_wave_in_base::PlaySilence);
    if (!file_mode_) return;
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    if (!stream_) stream_ = std::make_unique<WaveStream>(host);
    if (!worker_ && AudioMaster()) {
        worker_ = AudioMaster()->GetFileWorker();
        worker_->Add(stream_.get());
    }
    // A voice copy plays what the module it was copied from opened.
    ug_wave_in_base* original = Original();
    if (original != this && original->source_ && original->attempted_name_ == file_name_) {
        source_ = original->source_;
        attempted_name_ = file_name_;
    } else if (file_name_ != attempted_name_ || !source_) {
        // Close keeps source_, so reopening with the same name skips the load, while a name that
        // failed is tried again.
        LoadNow(file_name_);
    }
    if (source_) SetProcessFunction(&ug_wave_in_base::ScanGate);
}

void ug_wave_in_base::Close()
{
    if (worker_ && stream_) {
        worker_->Remove(stream_.get());
        worker_.reset();
    }
    // A voice copy may be opened again for another run with another file.
    stream_.reset();
    ug_base::Close();
}

void ug_wave_in_base::LoadNow(const std::u16string& name)
{
    attempted_name_ = name;
    source_.reset();
    if (name.empty()) return;
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    WaveStatus status = WaveStatus::CANNOT_OPEN;
    if (host) source_ = WaveSource::Load(*host, CString(name), status);
    ReportLoad(status, name);
}

void ug_wave_in_base::ReportLoad(WaveStatus status, const std::u16string& name) noexcept
{
    if (status == WaveStatus::CANNOT_OPEN) {
        // Once per name, for all the voices of a module.
        ug_wave_in_base* original = Original();
        if (original->open_failure_shown_) return;
        original->open_failure_shown_ = true;
        ShowMessage({u"Can't open: ", name, u". Check: filename is correct, check it's a WAVE file"});
        return;
    }
    if (status != WaveStatus::OK) {
        ShowMessage(WaveStatusMessage(status));
        return;
    }
    if (source_ && source_->Format().loop_refused) ShowMessage(kWaveLoopRefused);
}

void ug_wave_in_base::RequestLoad() noexcept
{
    if (!stream_) return;
    // The slot takes one request at a time, and wanted_name_ keeps only the newest name, so names
    // changed in between are skipped.
    if (stream_->RequestLoad(wanted_name_)) {
        load_waiting_ = false;
        if (worker_) worker_->Wake();
    } else {
        load_waiting_ = true;  // asked again when the slot is free
    }
}

void ug_wave_in_base::PollLoad() noexcept
{
    if (!stream_) return;
    if (load_waiting_ && !stream_->LoadPending()) RequestLoad();
    WaveStatus status = WaveStatus::OK;
    if (!stream_->TakeLoaded(source_, status)) return;
    // Wakes the worker to free the old source now in the slot; only then is the slot idle again
    // and ready for a waiting name.
    if (worker_) worker_->Wake();
    if (load_waiting_) return;  // a newer name is on its way
    ReportLoad(status, attempted_name_);
    playback_ = &ug_wave_in_base::PlaySilence;
    ResetStaticCount();
    if (source_) {
        SetProcessFunction(&ug_wave_in_base::ScanGate);
    } else {
        SetProcessFunction(&ug_wave_in_base::PlaySilence);
        StopOutputs(sample_clock);
    }
}

bool ug_wave_in_base::IsPlaying() const noexcept
{
    return playback_ != &ug_wave_in_base::PlaySilence;
}

uint32_t ug_wave_in_base::PitchToIncrement(float pitch) const noexcept
{
    if (!source_) return 1u << 24;
    // Pitch 0.5 plays at the file's own speed and each 0.1 more doubles it. A 44100 Hz file at an
    // output rate of 48000 gives 0.91875 frames per sample, an increment of about 15414067 in
    // 24-bit fixed point.
    const float ratio =
        std::exp2((pitch - 0.5f) * 10.0f) / GetSampleRate() * kFixedOne * static_cast<float>(source_->Format().rate);
    // Not a number, negative, or beyond the fastest rate: held inside.
    if (!(ratio > 0.0f)) return 0;
    if (!(ratio < static_cast<float>(kMaxIncrement))) return kMaxIncrement;
    return static_cast<uint32_t>(ratio);
}

void ug_wave_in_base::StopOutputs(uint32_t time) noexcept
{
    TransmitPinState(PN_LEFT_OUT, time, ST_STOP);
    TransmitPinState(PN_RIGHT_OUT, time, ST_STOP);
}

void ug_wave_in_base::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    switch (pin) {
    case PN_GATE:
        // Held at ST_STATIC or above so that ScanGate reads the new gate value at least once, even
        // when the reported state is lower; 0 means the gate has been looked at.
        gate_state_ = std::max(state, static_cast<int>(ST_STATIC));
        if (!file_mode_) return;
        if (source_ || (stream_ && stream_->LoadPending())) {
            SetProcessFunction(&ug_wave_in_base::ScanGate);
        } else {
            SetProcessFunction(&ug_wave_in_base::PlaySilence);
            StopOutputs(time);
        }
        return;
    case PN_PITCH_SHIFT:
        pitch_state_ = state;
        if (source_) increment_ = PitchToIncrement(InputValue(PN_PITCH_SHIFT));
        return;
    case PN_FILE_NAME:
        // The name already attempted is skipped, as when Open has loaded it and the same value is
        // then reported.
        if (!file_mode_ || file_name_ == attempted_name_) return;
        Original()->open_failure_shown_ = false;
        ResetStaticCount();
        // Cut to the reserved capacity, so that copying the name allocates nothing while audio
        // runs.
        attempted_name_.assign(file_name_, 0, std::min(file_name_.size(), attempted_name_.capacity()));
        wanted_name_.assign(attempted_name_);
        // Nothing sounds until the next rising edge of the gate; until the
        // new file is there, the old one is not played.
        playback_ = &ug_wave_in_base::PlaySilence;
        SetProcessFunction(&ug_wave_in_base::ScanGate);
        RequestLoad();
        return;
    case PN_MODE:
        // file_mode_ is taken from mode_ only in Open, so a change during a run has no effect
        // until a restart. Voice copies stay quiet about it.
        if (sample_clock > kStartSamples && GetCloneOriginal() == this && !restart_shown_) {
            restart_shown_ = true;
            ShowMessage(kRestartText);
        }
        return;
    default:
        return;
    }
}

void ug_wave_in_base::ScanGate(int offset, int count) noexcept
{
    PollLoad();
    if (gate_state_ == 0) {
        CallPlayback(offset, count);
        return;
    }
    const uint32_t start = sample_clock;
    int i = 0;
    while (i < count) {
        int j = i;
        if (gate_high_)
            while (j < count && gate_[offset + j] > 0.0f) ++j;
        else
            while (j < count && gate_[offset + j] <= 0.0f) ++j;
        if (j > i) {
            // The clock is moved to the stretch being played because Play adds its own index to
            // sample_clock when it reports the outputs' stop. With a rise at sample 40 of 96,
            // samples 0 to 39 run under the old playback, then StartPlayback is called at start +
            // 40, then 40 to 95 are played.
            sample_clock = start + static_cast<uint32_t>(i);
            CallPlayback(offset + i, j - i);
        }
        if (j >= count) break;
        // A falling edge only changes the flag: the note plays on to the end of its data, and
        // later fills no longer loop.
        gate_high_ = !gate_high_;
        if (gate_high_) {
            sample_clock = start + static_cast<uint32_t>(j);
            StartPlayback(sample_clock);
        }
        i = j;
    }
    sample_clock = start;
    if (gate_state_ == ST_STATIC) gate_state_ = 0;
}

void ug_wave_in_base::StartPlayback(uint32_t time) noexcept
{
    if (!source_ || !stream_) return;
    channels_ = source_->Channels();
    playback_ = channels_ == 2 ? static_cast<Playback>(&ug_wave_in_base::Play<2, false>)
                               : static_cast<Playback>(&ug_wave_in_base::Play<1, false>);
    if (pitch_state_ == ST_RUN)
        playback_ = channels_ == 2 ? static_cast<Playback>(&ug_wave_in_base::Play<2, true>)
                                   : static_cast<Playback>(&ug_wave_in_base::Play<1, true>);
    fraction_ = 0;
    first_ = true;
    data_ended_ = false;
    // Silent history stands in for the frames before frame 0, which the first outputs' taps reach
    // back to.
    std::fill_n(window_.begin(), kHistoryFrames * channels_, 0.0f);
    read_index_ = kHistoryFrames;
    JumpTo(0);
    Fill(kHistoryFrames);
    TransmitPinState(PN_LEFT_OUT, time, ST_RUN);
    TransmitPinState(PN_RIGHT_OUT, time, ST_RUN);
    increment_ = PitchToIncrement(InputValue(PN_PITCH_SHIFT));
}

void ug_wave_in_base::JumpTo(uint64_t frame) noexcept
{
    next_frame_ = frame;
    // Read ahead from where the cached frames end, so that the stream is
    // there when they are used up. A stream already waiting there is kept.
    const uint64_t from = source_->CachedRunEnd(frame);
    // No seek is made when the cached run reaches the end of the file. For a loop from 1000 to
    // 5000 in a 200000-frame file, each turn finds the stream still waiting at 66536, the end of
    // the loop's cache, and leaves the filled ring alone.
    if (from < source_->Frames() && stream_->Position() != from) stream_->Seek(source_.get(), from);
    if (worker_) worker_->Wake();
}

void ug_wave_in_base::Fill(int from) noexcept
{
    const WaveFormat& f = source_->Format();
    // A loop applies while the gate is high at the time of the fill.
    looping_ = f.has_loop && InputValue(PN_GATE) > 0.0f;
    const size_t channels = static_cast<size_t>(channels_);
    int at = from;
    while (at < kWindowFrames) {
        // loop_end is the first frame after the loop, and limit stops a copy exactly there, which
        // is where this equality test catches the turn.
        if (looping_ && next_frame_ == f.loop_end) JumpTo(f.loop_start);
        const uint64_t limit = looping_ ? f.loop_end : f.frames;
        float* to = window_.data() + static_cast<size_t>(at) * channels;
        const size_t space = static_cast<size_t>(kWindowFrames - at);
        if (next_frame_ >= limit) {
            // end_index_ marks the first silent frame in the window; the note ends when Play's
            // read index gets there, not when the last data was read.
            data_ended_ = true;
            end_index_ = at;
            std::fill_n(to, space * channels, 0.0f);
            return;
        }
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(space, limit - next_frame_));
        uint64_t available = 0;
        size_t n = 0;
        if (const float* cached = source_->Cached(next_frame_, &available)) {
            n = static_cast<size_t>(std::min<uint64_t>(wanted, available));
            std::memcpy(to, cached, n * channels * sizeof(float));
        } else {
            // Frames copied from a cache do not move the stream, so its position can lag behind
            // next_frame_ after the loop's cache was played through.
            if (stream_->Position() != next_frame_) stream_->Seek(source_.get(), next_frame_);
            n = stream_->Take(to, wanted);
            if (worker_) worker_->Wake();
            if (n == 0) n = WaitForStream(to, wanted);
            if (n == 0) {
                // The read-ahead is behind: silence now, the file goes on
                // from here at the next fill.
                ++underruns_;
                std::fill_n(to, space * channels, 0.0f);
                return;
            }
        }
        next_frame_ += n;
        at += static_cast<int>(n);
    }
}

size_t ug_wave_in_base::WaitForStream(float* to, size_t wanted) noexcept
{
    if (!HostRendersOffline(*this)) return 0;
    // Offline the read-ahead is waited for: a gap would be the only fault.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kOfflineWaitSeconds);
    size_t n = 0;
    // The deadline keeps a stream that delivers nothing from blocking the render for good; Fill
    // then counts an underrun and writes silence.
    while (n == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (worker_) worker_->Wake();
        n = stream_->Take(to, wanted);
    }
    return n;
}

void ug_wave_in_base::Refill() noexcept
{
    const size_t channels = static_cast<size_t>(channels_);
    const int shift = kWindowFrames - kHistoryFrames;
    // The last kHistoryFrames frames move to the front, since the taps still need frames before
    // the read position. Play refills from kWindowFrames - kTapsAhead on, so kHistoryFrames must
    // be at least kTapsAhead + 3 for read_index_ - 3 to stay inside the window.
    std::memmove(window_.data(), window_.data() + static_cast<size_t>(shift) * channels,
                 kHistoryFrames * channels * sizeof(float));
    read_index_ -= shift;
    if (data_ended_) {
        end_index_ -= shift;
        std::fill(window_.begin() + static_cast<long>(kHistoryFrames * channels), window_.end(), 0.0f);
        return;
    }
    Fill(kHistoryFrames);
}

template <int Channels, bool StreamingPitch>
void ug_wave_in_base::Play(int offset, int count) noexcept
{
    float* left = left_ + offset;
    float* right = right_ + offset;
    const float* pitch = pitch_ + offset;
    for (int i = 0; i < count; ++i) {
        if constexpr (StreamingPitch) increment_ = PitchToIncrement(pitch[i]);
        if (first_) {
            first_ = false;
        } else {
            // Whole frames carry into the read index: a fraction of 0.75 plus an increment of 1.5
            // gives 2.25, so two frames on and 0.25 left.
            fraction_ += increment_;
            if (fraction_ > kFractionMask) {
                read_index_ += static_cast<int>(fraction_ >> 24);
                fraction_ &= kFractionMask;
            }
        }
        // The taps reach up to four frames ahead of read_index_, so the window is moved before
        // they would run off its end.
        if (read_index_ >= kWindowFrames - kTapsAhead) Refill();
        if (data_ended_ && read_index_ >= end_index_) {
            // The end of the data: the outputs stop on this sample.
            std::fill(left + i, left + count, 0.0f);
            std::fill(right + i, right + count, 0.0f);
            StopOutputs(sample_clock + static_cast<uint32_t>(i));
            ResetStaticCount();
            // The zeros already written in this block count toward going to sleep: an end at
            // sample 60 of 96 takes off 36.
            static_count -= count - i;
            playback_ = &ug_wave_in_base::PlaySilence;
            return;
        }
        // Fraction 0x4C0000 is 9.5 rows into the table: rows 9 and 10 are blended with a weight of
        // 262144 each. The last phase, 31, also reads row 32, so the table needs 33 rows.
        const float* a = table_ + (fraction_ >> kPhaseShift) * 8;
        const float* b = a + 8;
        const auto w = static_cast<float>(fraction_ & kWeightMask);
        const float* x = window_.data() + static_cast<size_t>(read_index_ - 3) * Channels;
        for (int c = 0; c < Channels; ++c) {
            float sa = 0.0f, sb = 0.0f;
            for (int k = 0; k < 8; ++k) sa += a[k] * x[k * Channels + c];
            for (int k = 0; k < 8; ++k) sb += b[k] * x[k * Channels + c];
            const float value = ((kWeightScale - w) * sa + w * sb) * kOutputScale;
            // For mono both tests hold, so the one channel goes to left and right.
            if (c == 0) left[i] = value;
            if (c == Channels - 1) right[i] = value;
        }
    }
}

void ug_wave_in_base::PlaySilence(int offset, int count) noexcept
{
    PollLoad();
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
    static_count -= count;
    // Without the gate scan (no file), a static gate has been seen.
    if (process_function == static_cast<ProcessFunc>(&ug_wave_in_base::PlaySilence) && gate_state_ == ST_STATIC)
        gate_state_ = 0;
    // A file still being loaded must be looked for in the next blocks.
    const bool loading = stream_ && (stream_->LoadPending() || load_waiting_);
    // Sleeping would end the polling for a loaded file, so it waits until the gate has been read,
    // the silence has lasted long enough and no load is open.
    if (gate_state_ == 0 && static_count < 0 && !loading) SetProcessFunction(&ug_base::TrySleep);
}

template void ug_wave_in_base::Play<1, false>(int, int) noexcept;
template void ug_wave_in_base::Play<1, true>(int, int) noexcept;
template void ug_wave_in_base::Play<2, false>(int, int) noexcept;
template void ug_wave_in_base::Play<2, true>(int, int) noexcept;
