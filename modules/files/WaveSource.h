#pragma once
// One WAV file opened for playing: its format, its file, and the frames
// that must be at hand the moment a note starts or a loop turns: the first
// kCachedFrames of the file and of its loop, read when the file is loaded.
// Everything else comes through a WaveStream that a file worker fills.
//
// Threads: Load on the GUI thread or the file worker. Once shared, the
// caches are read-only (any thread) and the file is read by the file worker
// only.
#include <cstdint>
#include <memory>
#include <vector>

#include "modules/files/WaveFileFormat.h"
#include "platform/text/CString.h"

class CFile;
class EngineHost;

class WaveSource {
public:
    // About 1.4 s at 48 kHz: time enough for the worker to fill behind it.
    static constexpr uint64_t kCachedFrames = 65536;

    // Opens the file through the host (on disk, else among the project's
    // embedded files) and reads its format and caches. Null with the reason
    // in `status` when it cannot be played.
    static std::unique_ptr<WaveSource> Load(EngineHost& host, const CString& name, WaveStatus& status,
                                            uint64_t cached_frames = kCachedFrames);
    // The same over a file already open (tests).
    static std::unique_ptr<WaveSource> FromFile(std::unique_ptr<CFile> file, WaveStatus& status,
                                                uint64_t cached_frames = kCachedFrames);
    ~WaveSource();

    const WaveFormat& Format() const noexcept { return format_; }
    int Channels() const noexcept { return format_.channels; }
    uint64_t Frames() const noexcept { return format_.frames; }
    const CString& Name() const noexcept { return name_; }

    // The cached run that holds frame `at`: its frames from there on (count
    // in *available, interleaved); null when no cache holds it.
    const float* Cached(uint64_t at, uint64_t* available) const noexcept;
    // The first frame after the cached run that starts at frame `at` (which
    // must be cached): where streaming has to take over.
    uint64_t CachedRunEnd(uint64_t at) const noexcept;

    // File worker only: reads frames into out (count x channels floats).
    size_t Read(uint64_t first, size_t count, float* out);

private:
    WaveSource() = default;

    CString name_;
    std::unique_ptr<CFile> file_;
    WaveFormat format_;
    std::vector<float> head_;  // frames [0, head_frames_)
    uint64_t head_frames_ = 0;
    std::vector<float> loop_;  // frames [loop_start, loop_start + loop_frames_)
    uint64_t loop_frames_ = 0;
};
