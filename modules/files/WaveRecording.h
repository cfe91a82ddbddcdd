#pragma once
// One recording into a WAV file, shared between the recorder on the audio
// thread, which converts each block's samples and hands them over through a
// lock-free ring, and the file worker, which writes them. The header is
// completed whenever the recording ends: at its limit (by the worker), when
// the module closes, or when it is destroyed unclosed (a host unloading the
// plug-in).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileWorker.h"
#include "engine/lock_free_fifo.h"
#include "modules/files/OfflineRendering.h"
#include "modules/files/RecordingTakes.h"
#include "modules/files/WaveFileWriter.h"

class CFile;

class WaveRecording : public FileWorkerClient {
public:
    // The ring holds this long a stretch of sound: the worker may fall
    // behind by that much before samples are lost.
    static constexpr double kRingSeconds = 2.0;
    // A take that ends before its limit and is shorter than this, or that
    // is all digital silence, is a host's restart rather than a recording.
    static constexpr double kShortestKeptSeconds = 1.0;
    static constexpr int kStagingFrames = 4096;

    enum class Outcome {
        RECORDING,
        KEPT,
        DISCARDED,     // too short, or silent
        WRITE_FAILED,  // the file could not be written (also its header)
    };
    struct Result {
        Outcome outcome = Outcome::RECORDING;
        uint64_t frames = 0;         // in the file
        uint64_t lost_frames = 0;    // dropped because the ring was full
        bool reached_limit = false;  // the time limit or the format's size limit
        bool size_limit = false;     // the format's size limit
        bool header_failed = false;
        std::string error;
    };

    WaveRecording();
    ~WaveRecording() override;
    WaveRecording(const WaveRecording&) = delete;
    WaveRecording& operator=(const WaveRecording&) = delete;

    // Asked (audio thread) when the ring is full: true when the host renders
    // offline, so that waiting for the worker costs no glitch and losing
    // samples would be the only fault.
    using MayWait = bool (*)(void* context) noexcept;
    // GUI thread, engine stopped: creates the recording file beside `path`
    // (TakeNamesFor) with room for the header. `frame_limit`: frames after
    // which the recording ends (the format's size limit at most). False,
    // with the reason, when the file cannot be created.
    bool Open(const std::filesystem::path& path, const WaveWriteFormat& format, uint64_t frame_limit,
              std::string* error);
    // GUI thread, before the engine runs: who writes it (woken when the
    // audio thread waits for room) and whether it may wait. Not owned.
    void SetWaiting(FileWorker* worker, MayWait may_wait, void* context) noexcept
    {
        worker_ = worker;
        may_wait_ = may_wait;
        may_wait_context_ = context;
    }
    bool IsOpen() const noexcept { return file_ != nullptr; }
    const TakeNames& Names() const noexcept { return names_; }

    // Audio thread: converts and hands over count frames (right may be the
    // same as left; it is used only for stereo). Frames past the limit are
    // not taken. When the ring is full the frames are lost (and counted),
    // unless the host renders offline: then it waits for the worker. Answers
    // true while the recording goes on.
    bool Stage(const float* left, const float* right, int count) noexcept;
    bool Ended() const noexcept { return ended_.load(std::memory_order_acquire); }
    bool WriteFailed() const noexcept { return write_failed_.load(std::memory_order_acquire); }

    bool ServiceFiles() noexcept override;

    // GUI thread, once the worker has let go of it (FileWorker::Remove) or
    // was never given it: writes what is left, completes the header,
    // closes, and keeps or discards the take. A second call answers the
    // same result.
    Result Finish();

private:
    // Room for `bytes` in the ring, waiting for it when offline.
    bool RoomFor(size_t bytes) noexcept;
    // Worker, or the GUI thread after Remove.
    void WritePending() noexcept;
    void Complete() noexcept;

    TakeNames names_;
    std::unique_ptr<CFile> file_;
    WaveWriteFormat format_;
    std::unique_ptr<lock_free_fifo> ring_;
    std::vector<uint8_t> staging_;  // audio thread
    std::vector<uint8_t> writing_;  // worker
    FileWorker* worker_ = nullptr;  // not owned
    MayWait may_wait_ = nullptr;
    void* may_wait_context_ = nullptr;

    // Audio thread.
    uint64_t frames_staged_ = 0;
    uint64_t frame_limit_ = 0;
    std::atomic<uint64_t> lost_frames_{0};
    std::atomic<bool> heard_{false};  // a sample other than 0 was recorded
    std::atomic<bool> ended_{false};  // set by the audio thread at the limit
    // Worker (or GUI after Remove).
    uint64_t bytes_written_ = 0;
    std::atomic<bool> write_failed_{false};
    std::atomic<bool> completed_{false};
    Result result_;
};
