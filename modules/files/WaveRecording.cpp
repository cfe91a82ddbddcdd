/*
 * Records audio to a file without writing to disk on the audio thread. Stage converts samples and
 * pushes them into ring_; WritePending, reached through ServiceFiles or Complete, pops them and
 * writes them out. Open must succeed first; Complete then drains the ring, fills in the header and
 * keeps or discards the take, once only. Atomics carry the flags between the threads, but file_
 * and the writing buffer have no lock here, so ServiceFiles and Finish must not overlap, and
 * frames staged after the last drain don't reach the file.
 */
#include "modules/files/WaveRecording.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/mfc/CFile.h"
#include "platform/text/CString.h"
#include "platform/win/StoredPath.h"

namespace {
constexpr size_t kWriteBytes = 1 << 16;  // written in pieces of this size
}  // namespace

WaveRecording::WaveRecording() = default;

WaveRecording::~WaveRecording()
{
    // Unclosed (a host unloading the plug-in): the file is still completed.
    if (file_) Finish();
}

bool WaveRecording::Open(const std::filesystem::path& path, const WaveWriteFormat& format, uint64_t frame_limit,
                         std::string* error)
{
    names_ = TakeNamesFor(path);
    format_ = format;
    // The caller's limit, lowered to what the format's 32-bit sizes can describe: 1073741814
    // frames for 16-bit stereo.
    frame_limit_ = std::min(frame_limit, format.MaxFrames());
    const double ring_bytes = kRingSeconds * format.rate * format.FrameBytes();
    // At least 64 KiB and at most 64 MiB, whatever the rate.
    ring_ = std::make_unique<lock_free_fifo>(static_cast<int>(std::clamp(ring_bytes, 65536.0, 64.0 * 1048576)));
    staging_.assign(static_cast<size_t>(kStagingFrames) * static_cast<size_t>(format.FrameBytes()), 0);
    writing_.assign(kWriteBytes, 0);
    auto file = std::make_unique<CFile>();
    if (!file->Open(CString(vn::win::FromOsPath(names_.recording_path)), CFile::modeCreate | CFile::modeWrite)) {
        if (error) *error = "cannot create the file";
        return false;
    }
    try {
        // Zeros hold the header's place so that samples start at byte 44; Complete writes the real
        // header over them.
        const std::array<uint8_t, kWaveHeaderBytes> blank{};
        file->Write(blank.data(), static_cast<unsigned>(blank.size()));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        // The file is let go before its name is deleted, since Windows refuses to delete a file
        // held open this way.
        file->Abort();
        DiscardTake(names_);
        return false;
    }
    // Set only now, so a non-null file_ means a file with room for its header.
    file_ = std::move(file);
    return true;
}

bool WaveRecording::Stage(const float* left, const float* right, int count) noexcept
{
    if (!ring_ || ended_.load(std::memory_order_relaxed)) return false;
    const size_t frame_bytes = static_cast<size_t>(format_.FrameBytes());
    while (count > 0) {
        const uint64_t room = frame_limit_ - frames_staged_;
        // With a limit of 1000 and 900 frames staged, a call for 256 takes at most 100 in all;
        // then room is 0 and the loop ends.
        const int n = static_cast<int>(std::min<uint64_t>({static_cast<uint64_t>(count), room, kStagingFrames}));
        if (n <= 0) break;
        uint8_t* out = staging_.data();
        bool heard = false;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < format_.channels; ++c) {
                const float x = c == 0 ? left[i] : right[i];
                // One sample other than zero, in either channel, is enough to make the take heard;
                // Complete discards a take of pure silence.
                heard = heard || x != 0.0f;
                if (format_.is_float) {
                    std::memcpy(out, &x, 4);
                    out += 4;
                } else {
                    const int16_t s = ToPcm16(x);
                    out[0] = static_cast<uint8_t>(s);
                    out[1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
                    out += 2;
                }
            }
        }
        if (heard && !heard_.load(std::memory_order_relaxed)) heard_.store(true, std::memory_order_relaxed);
        // What the ring cannot take now is lost: the audio thread never
        // waits, unless the host renders offline.
        if (static_cast<size_t>(ring_->FreeSpace()) < static_cast<size_t>(n) * frame_bytes)
            (void)RoomFor(static_cast<size_t>(n) * frame_bytes);
        // Rounded down to whole frames, so a loss can't swap the channels of what follows: 10 free
        // bytes take two 4-byte frames.
        const size_t fits = static_cast<size_t>(ring_->FreeSpace()) / frame_bytes;
        const size_t taken = std::min(fits, static_cast<size_t>(n));
        if (taken > 0) {
            ring_->Push(static_cast<int>(taken * frame_bytes), staging_.data());
            ring_->Commit();
        }
        if (taken < static_cast<size_t>(n)) lost_frames_.fetch_add(n - taken, std::memory_order_relaxed);
        // Lost frames count towards the limit too, so it measures time recorded, not bytes stored.
        frames_staged_ += static_cast<uint64_t>(n);
        left += n;
        right += n;
        count -= n;
    }
    if (frames_staged_ >= frame_limit_) {
        // Set after the last push, with release order, so a worker that sees the flag also finds
        // the final frames in the ring.
        ended_.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

// Waits for the worker to empty the ring, if the callback allows it. Stage ignores the answer and
// looks at the free space again, so after a timeout it still stores what fits.
bool WaveRecording::RoomFor(size_t bytes) noexcept
{
    if (!may_wait_ || !may_wait_(may_wait_context_)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kOfflineWaitSeconds);
    while (static_cast<size_t>(ring_->FreeSpace()) < bytes) {
        // Woken on each pass, because the worker's progress is what ends this wait.
        if (worker_) worker_->Wake();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

void WaveRecording::WritePending() noexcept
{
    if (!file_ || !ring_) return;
    int n;
    while ((n = std::min(ring_->ReadableBytes(), static_cast<int>(writing_.size()))) > 0) {
        ring_->Pop(n, writing_.data());
        // The ring is still emptied after a failed write, so Stage doesn't run into a full ring or
        // wait for room that never comes.
        if (write_failed_.load(std::memory_order_relaxed)) continue;  // drained, not written
        // Never more than the format can describe.
        const uint64_t room = kMaxWaveDataBytes - bytes_written_;
        const unsigned size = static_cast<unsigned>(std::min<uint64_t>(static_cast<uint64_t>(n), room));
        try {
            file_->Write(writing_.data(), size);
            // Counted only once Write has returned, so the header won't claim the bytes of a
            // failed write.
            bytes_written_ += size;
        } catch (const std::exception& e) {
            result_.error = e.what();
            write_failed_.store(true, std::memory_order_release);
        }
    }
}

void WaveRecording::Complete() noexcept
{
    // A second call does nothing and leaves the first result as it is; so does a call when no file
    // was opened.
    if (completed_.load(std::memory_order_acquire) || !file_) return;
    WritePending();
    const uint64_t frame_bytes = static_cast<uint64_t>(format_.FrameBytes());
    // Rounded down, and the header is made from this number, so it describes whole frames only.
    result_.frames = bytes_written_ / frame_bytes;
    result_.lost_frames = lost_frames_.load(std::memory_order_relaxed);
    result_.reached_limit = ended_.load(std::memory_order_acquire);
    // Tells the format's limit from the caller's: Open capped frame_limit_ at MaxFrames, so the
    // two are equal only when the format set the bound.
    result_.size_limit = result_.reached_limit && frame_limit_ >= format_.MaxFrames();
    try {
        const std::array<uint8_t, kWaveHeaderBytes> header = MakeWaveHeader(format_, result_.frames * frame_bytes);
        file_->Seek(0, CFile::begin);
        file_->Write(header.data(), static_cast<unsigned>(header.size()));
        file_->Close();
    } catch (const std::exception& e) {
        result_.header_failed = true;
        // An earlier write error is kept, as it is the first cause.
        if (result_.error.empty()) result_.error = e.what();
        file_->Abort();
    }
    // The file is closed by now, which the rename or delete below needs.
    file_.reset();
    const bool failed = write_failed_.load(std::memory_order_acquire) || result_.header_failed;
    // A take that ran to its limit is not short, however low the limit was.
    const bool short_take = !result_.reached_limit && result_.frames < kShortestKeptSeconds * format_.rate;
    // Tested first, so a take that failed is not deleted for being short or silent.
    if (failed) {
        // What was written stays under the recording's own name.
        result_.outcome = Outcome::WRITE_FAILED;
    } else if (short_take || !heard_.load(std::memory_order_relaxed)) {
        DiscardTake(names_);
        result_.outcome = Outcome::DISCARDED;
    } else if (KeepTake(names_, &result_.error)) {
        result_.outcome = Outcome::KEPT;
    } else {
        result_.outcome = Outcome::WRITE_FAILED;
    }
    // Last, with release order: whoever sees completed_ set may read the finished result_.
    completed_.store(true, std::memory_order_release);
}

bool WaveRecording::ServiceFiles() noexcept
{
    if (completed_.load(std::memory_order_acquire)) return false;
    // Frames may arrive between this drain and the test below. The flag is read before the ring,
    // so a set flag with an empty ring means that nothing more will come; otherwise the next call
    // finishes the job.
    WritePending();
    // At its limit the recording is finished at once, whatever the host
    // does next.
    if (ended_.load(std::memory_order_acquire) && ring_->ReadableBytes() == 0) Complete();
    return false;
}

WaveRecording::Result WaveRecording::Finish()
{
    // Does nothing if ServiceFiles already completed the take at its limit; the result stored then
    // is returned.
    Complete();
    return result_;
}
