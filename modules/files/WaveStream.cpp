/*
 * Passes frames and loaded files from the file worker to a player without locks. Seek publishes a
 * source and a start frame under a new generation; ServiceStream sees the new number, restarts its
 * count and fills the ring, and Take copies out what was written for that same generation. The
 * frame counts run on from each seek and are reduced to ring positions only when used. Loading
 * runs through load_state_ in the order idle, requested, done, retiring, and each step passes the
 * slot to the other side.
 */
#include "modules/files/WaveStream.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/EngineHost.h"

WaveStream::WaveStream(EngineHost* host, size_t ring_frames)
    : host_(host), ring_frames_(std::max<size_t>(ring_frames, 1)), ring_(ring_frames_ * kMaxChannels, 0.0f)
{
    load_name_.reserve(kMaxNameLength);
}

WaveStream::~WaveStream() = default;

void WaveStream::Seek(const WaveSource* source, uint64_t from) noexcept
{
    ++generation_;
    taken_count_ = 0;
    take_position_ = from;
    take_channels_ = source ? source->Channels() : 1;
    request_source_.store(source, std::memory_order_relaxed);
    request_from_.store(from, std::memory_order_relaxed);
    taken_.store(Pack(generation_, 0), std::memory_order_relaxed);
    // Stored last with release: a worker that sees this number also sees the source, start and
    // cleared count stored before it.
    request_generation_.store(generation_, std::memory_order_release);
}

size_t WaveStream::Take(float* out, size_t frames) noexcept
{
    const uint64_t written = written_.load(std::memory_order_acquire);
    // The packed word keeps 24 bits of the generation, so the counter is masked before comparing.
    // Until the worker has answered the latest Seek, the ring may still hold the old stream and
    // nothing is taken.
    if (GenerationOf(written) != (generation_ & 0xFFFFFF)) return 0;
    const uint64_t available = CountOf(written) - taken_count_;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(available, frames));
    const size_t channels = static_cast<size_t>(take_channels_);
    for (size_t done = 0; done < n;) {
        const size_t at = static_cast<size_t>((taken_count_ + done) % ring_frames_);
        const size_t piece = std::min(n - done, ring_frames_ - at);
        std::memcpy(out + done * channels, ring_.data() + at * channels, piece * channels * sizeof(float));
        done += piece;
    }
    taken_count_ += n;
    take_position_ += n;
    taken_.store(Pack(generation_, taken_count_), std::memory_order_release);
    return n;
}

bool WaveStream::RequestLoad(std::u16string_view name) noexcept
{
    if (load_state_.load(std::memory_order_acquire) != LOAD_IDLE) return false;
    load_name_too_long_ = name.size() > kMaxNameLength;
    load_name_.assign(name.substr(0, kMaxNameLength));
    load_state_.store(LOAD_REQUESTED, std::memory_order_release);
    return true;
}

bool WaveStream::TakeLoaded(std::shared_ptr<WaveSource>& source, WaveStatus& status) noexcept
{
    if (load_state_.load(std::memory_order_acquire) != LOAD_DONE) return false;
    // The worker must not read the old source once it frees it.
    Seek(nullptr, 0);
    // The swap moves the old source into the slot, so it is not freed here on the audio thread;
    // ServiceLoad frees it while retiring.
    source.swap(load_result_);
    status = load_status_;
    load_state_.store(LOAD_RETIRING, std::memory_order_release);
    return true;
}

bool WaveStream::ServiceLoad()
{
    switch (load_state_.load(std::memory_order_acquire)) {
    case LOAD_REQUESTED: {
        load_result_.reset();
        load_status_ = WaveStatus::CANNOT_OPEN;
        if (host_ && !load_name_too_long_ && !load_name_.empty()) {
            try {
                load_result_ = WaveSource::Load(*host_, CString(load_name_), load_status_);
            } catch (const std::exception&) {
                load_result_.reset();
                load_status_ = WaveStatus::DAMAGED;
            }
        }
        load_state_.store(LOAD_DONE, std::memory_order_release);
        return false;
    }
    case LOAD_RETIRING:
        load_result_.reset();
        load_state_.store(LOAD_IDLE, std::memory_order_release);
        return false;
    default:
        return false;
    }
}

bool WaveStream::ServiceStream()
{
    const uint32_t generation = request_generation_.load(std::memory_order_acquire) & 0xFFFFFF;
    if (generation != work_generation_) {
        work_generation_ = generation;
        work_source_ = request_source_.load(std::memory_order_relaxed);
        work_from_ = request_from_.load(std::memory_order_relaxed);
        work_count_ = 0;
        work_ended_ = false;
        written_.store(Pack(generation, 0), std::memory_order_release);
    }
    if (!work_source_ || work_ended_) return false;
    const uint64_t taken = taken_.load(std::memory_order_acquire);
    // The player has seeked again: the next turn starts the new seek.
    if (GenerationOf(taken) != generation) return true;
    // With a ring of 32768, 30000 written and 10000 taken, 12768 frames are free: 8192 are read
    // now, in pieces of 2768 and 5424 around the ring's end, and true asks for another turn.
    const uint64_t space = ring_frames_ - (work_count_ - CountOf(taken));
    if (space == 0) return false;
    const size_t channels = static_cast<size_t>(work_source_->Channels());
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(space, kReadFrames));
    size_t done = 0;
    while (done < wanted) {
        const size_t at = static_cast<size_t>((work_count_ + done) % ring_frames_);
        const size_t piece = std::min(wanted - done, ring_frames_ - at);
        const size_t got = const_cast<WaveSource*>(work_source_)
                               ->Read(work_from_ + work_count_ + done, piece, ring_.data() + at * channels);
        done += got;
        if (got < piece) {
            // A short read ends the stream until the next Seek; what did arrive is still published
            // below.
            work_ended_ = true;
            break;
        }
    }
    work_count_ += done;
    written_.store(Pack(generation, work_count_), std::memory_order_release);
    return !work_ended_ && space > wanted;
}

bool WaveStream::ServiceFiles() noexcept
{
    try {
        // The load goes first: it may free a retired source that work_source_ still points to, and
        // ServiceStream then picks up the null Seek made by TakeLoaded before it uses that
        // pointer.
        const bool load = ServiceLoad();
        return ServiceStream() || load;
    } catch (const std::exception&) {
        return false;
    }
}
