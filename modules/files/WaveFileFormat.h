#pragma once
// Reading WAV files: the format of a RIFF "WAVE" file ("fmt ", "data" and
// the first loop of an optional "smpl" chunk), checked against the file,
// and its sample frames converted to floats. Any thread; one thread per
// file.
#include <cstddef>
#include <cstdint>

class CFile;

// What reading a file's format found; every refusal has its message.
enum class WaveStatus {
    OK,
    CANNOT_OPEN,
    NOT_WAVE,      // not RIFF "WAVE", or no "fmt " or "data" chunk
    DAMAGED,       // a chunk runs past the end of the file, or the file cannot be read
    NO_CHANNELS,   // 0 channels, or a sample rate of 0
    MULTICHANNEL,  // more than two channels
    PCM_BITS,      // PCM other than 8 or 16 bits
    OTHER_FORMAT,  // a format tag other than PCM or IEEE float, or float of another width
};

enum class WaveEncoding { PCM8, PCM16, FLOAT32, FLOAT64 };

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatFloat = 3;

struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    WaveEncoding encoding = WaveEncoding::PCM16;
    int frame_bytes = 0;
    int64_t data_offset = -1;  // file position of the first frame
    uint64_t frames = 0;       // whole frames in the "data" chunk
    // The first sampler loop in frames, [loop_start, loop_end); played while
    // the gate is high. No loop when the chunk has none, when it lies
    // beyond the data, or when it is empty or backwards (then loop_refused).
    bool has_loop = false;
    uint64_t loop_start = 0;
    uint64_t loop_end = 0;
    bool loop_refused = false;
};

// The text shown for a status (the module's title goes in front).
const char16_t* WaveStatusMessage(WaveStatus status);
// Shown, as well as playing the file, when its loop was refused.
inline constexpr const char16_t* kWaveLoopRefused =
    u"The loop of this WAVE file is empty, backwards or damaged: the file plays without it";

WaveStatus ReadWaveFormat(CFile& file, WaveFormat& out);

// Reads up to `count` frames from frame `first` as interleaved floats:
// 16-bit s / 32768, 8-bit (b - 128) / 256, float as stored (values that
// are not finite as 0, magnitudes beyond 1000 held there). Answers the frames read; fewer at the end of the
// data or when the file gives fewer bytes. `out` holds count x channels.
size_t ReadWaveFrames(CFile& file, const WaveFormat& format, uint64_t first, size_t count, float* out);
