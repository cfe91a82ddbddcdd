/*
 * Opens a WAV file for playing and answers which of its frames are already in memory. Load gets
 * the file from the host; FromFile reads the format, then fills the head cache and, for a looped
 * file, a second cache from the loop start. Cached and CachedRunEnd look frames up in both without
 * touching the file, while Read goes to the file itself. A source is handed out only when its
 * caches were filled in full.
 */
#include "modules/files/WaveSource.h"

#include <algorithm>

#include "engine/EngineHost.h"
#include "platform/mfc/CFile.h"

namespace {
constexpr const char16_t* kWaveExtension = u"wav";
}  // namespace

WaveSource::~WaveSource() = default;

std::unique_ptr<WaveSource> WaveSource::Load(EngineHost& host, const CString& name, WaveStatus& status,
                                             uint64_t cached_frames)
{
    std::unique_ptr<CFile> file;
    try {
        file = host.OpenReadFile(name, CString(kWaveExtension));
    } catch (const std::exception&) {
        file.reset();
    }
    if (!file) {
        status = WaveStatus::CANNOT_OPEN;
        return nullptr;
    }
    auto source = FromFile(std::move(file), status, cached_frames);
    if (source) source->name_ = name;
    return source;
}

std::unique_ptr<WaveSource> WaveSource::FromFile(std::unique_ptr<CFile> file, WaveStatus& status,
                                                 uint64_t cached_frames)
{
    std::unique_ptr<WaveSource> s(new WaveSource());
    status = ReadWaveFormat(*file, s->format_);
    if (status != WaveStatus::OK) return nullptr;
    s->file_ = std::move(file);
    const size_t channels = s->format_.channels;
    auto fill = [&](std::vector<float>& cache, uint64_t first, uint64_t frames) {
        cache.assign(static_cast<size_t>(frames) * channels, 0.0f);
        return s->Read(first, static_cast<size_t>(frames), cache.data());
    };
    const uint64_t head = std::min(cached_frames, s->format_.frames);
    s->head_frames_ = fill(s->head_, 0, head);
    if (s->head_frames_ < head) {
        status = WaveStatus::DAMAGED;
        return nullptr;
    }
    if (s->format_.has_loop) {
        // This cache may run past the loop's end and stops only at the end of the file, so even a
        // 1000-frame loop can fill all of cached_frames.
        const uint64_t frames = std::min(cached_frames, s->format_.frames - s->format_.loop_start);
        s->loop_frames_ = fill(s->loop_, s->format_.loop_start, frames);
        if (s->loop_frames_ < frames) {
            status = WaveStatus::DAMAGED;
            return nullptr;
        }
    }
    return s;
}

const float* WaveSource::Cached(uint64_t at, uint64_t* available) const noexcept
{
    const size_t channels = format_.channels;
    if (at < head_frames_) {
        *available = head_frames_ - at;
        return head_.data() + at * channels;
    }
    const uint64_t loop_start = format_.loop_start;
    if (loop_frames_ > 0 && at >= loop_start && at < loop_start + loop_frames_) {
        *available = loop_start + loop_frames_ - at;
        return loop_.data() + (at - loop_start) * channels;
    }
    *available = 0;
    return nullptr;
}

uint64_t WaveSource::CachedRunEnd(uint64_t at) const noexcept
{
    // With 65536 head frames and a loop cache of 65536 frames from 60000, a run from 0 goes to
    // 65536, then on through the loop's cache to 125536.
    uint64_t end = at;
    uint64_t available = 0;
    // The head and the loop's cache may meet or overlap: one run then.
    while (Cached(end, &available)) end += available;
    return end;
}

size_t WaveSource::Read(uint64_t first, size_t count, float* out)
{
    return file_ ? ReadWaveFrames(*file_, format_, first, count, out) : 0;
}
