#pragma once
// The hand-over between a file player on the audio thread and the file
// worker: a ring of frames the worker reads ahead from the player's file,
// from wherever the player last seeked, and a slot through which the player
// asks for another file to be loaded and gets it back. Both sides are
// lock-free; the audio side never allocates or waits.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileWorker.h"
#include "modules/files/WaveSource.h"

class EngineHost;

class WaveStream : public FileWorkerClient {
public:
    // About 0.7 s of 48 kHz stereo at the original pitch.
    static constexpr size_t kRingFrames = 32768;
    static constexpr size_t kMaxChannels = 2;
    // The longest file name a load request carries.
    static constexpr size_t kMaxNameLength = 4096;
    // Frames the worker reads in one turn before it looks at other clients.
    static constexpr size_t kReadFrames = 8192;

    // GUI thread. `host` opens the files (not owned).
    explicit WaveStream(EngineHost* host, size_t ring_frames = kRingFrames);
    ~WaveStream() override;
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;

    // --- audio thread ---
    // Streams `source` from frame `from`; what the ring held is dropped.
    // The source must stay alive until another Seek (or TakeLoaded) has
    // been made. A null source stops the streaming.
    void Seek(const WaveSource* source, uint64_t from) noexcept;
    // Up to `frames` frames of the current seek, in file order (frames x
    // channels floats into out); fewer when the worker is behind or the
    // data has ended.
    size_t Take(float* out, size_t frames) noexcept;
    // The next frame Take would give (in the file).
    uint64_t Position() const noexcept { return take_position_; }
    // Asks for the named file; false while an earlier request is pending.
    bool RequestLoad(std::u16string_view name) noexcept;
    // Once the requested file is loaded (or refused): its source replaces
    // `source` (null when refused, with the reason in `status`), and the old
    // one is freed by the worker. Stops the streaming. False while pending.
    bool TakeLoaded(std::shared_ptr<WaveSource>& source, WaveStatus& status) noexcept;
    bool LoadPending() const noexcept { return load_state_.load(std::memory_order_acquire) != LOAD_IDLE; }

    // --- file worker ---
    bool ServiceFiles() noexcept override;

private:
    enum LoadState : int { LOAD_IDLE, LOAD_REQUESTED, LOAD_DONE, LOAD_RETIRING };
    // A generation and a frame count in one word: generation in the top 24
    // bits, count in the low 40.
    static constexpr int kCountBits = 40;
    static constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
    static uint64_t Pack(uint32_t generation, uint64_t count) noexcept
    {
        return static_cast<uint64_t>(generation) << kCountBits | (count & kCountMask);
    }
    static uint32_t GenerationOf(uint64_t word) noexcept { return static_cast<uint32_t>(word >> kCountBits); }
    static uint64_t CountOf(uint64_t word) noexcept { return word & kCountMask; }
    bool ServiceLoad();
    bool ServiceStream();

    EngineHost* host_;  // not owned
    const size_t ring_frames_;
    std::vector<float> ring_;  // ring_frames_ x kMaxChannels

    // Written by the audio thread.
    std::atomic<uint32_t> request_generation_{0};
    std::atomic<const WaveSource*> request_source_{nullptr};
    std::atomic<uint64_t> request_from_{0};
    std::atomic<uint64_t> taken_{0};  // Pack(generation, frames taken)
    // Written by the worker.
    std::atomic<uint64_t> written_{0};  // Pack(generation, frames written)

    // Audio thread only.
    uint32_t generation_ = 0;
    uint64_t taken_count_ = 0;
    uint64_t take_position_ = 0;
    int take_channels_ = 1;
    // Worker only.
    uint32_t work_generation_ = 0;
    const WaveSource* work_source_ = nullptr;
    uint64_t work_from_ = 0;
    uint64_t work_count_ = 0;
    bool work_ended_ = false;

    // The load slot: the name and the answer belong to whoever the state
    // names (audio thread while idle or done, worker while requested or
    // retiring).
    std::atomic<int> load_state_{LOAD_IDLE};
    std::u16string load_name_;
    bool load_name_too_long_ = false;
    std::shared_ptr<WaveSource> load_result_;
    WaveStatus load_status_ = WaveStatus::OK;
};
