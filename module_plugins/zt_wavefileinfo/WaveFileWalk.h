#pragma once
// The facts of a WAV file the file-information module reports: a walk over
// the RIFF chunks that checks the format (PCM or extensible PCM, 16 or 24
// bits, 1 or 2 channels, a sample rate above 0) and finds the data and the
// first sampler loop, and the fixed record the module's processing part
// sends its panel part. Any bytes; no shared state.
#include <array>
#include <cstdint>
#include <istream>
#include <string>

namespace wave_info {

enum Status : int32_t {
    kOk = 0,
    kOpenError = 1,
    kNotWave = 2,
    kUnsupported = 3,
    kInvalid = 4,
    kReadFailed = 5,
    kPending = 6,  // the walk has not decided yet
};

struct WaveFacts {
    int32_t status = kPending;
    int32_t riff_size = 0;
    int32_t channels = 0;
    int32_t sample_rate = 0;
    int32_t block_align = 0;
    int32_t bits = 0;
    int32_t data_size = 0;
    int64_t data_start = 0;
    float loop_start = 0.0f;
    float loop_end = 0.0f;
};

// Walks the file from its start; leaves the position at the data.
WaveFacts ExamineWave(std::istream& file);

inline constexpr size_t kRecordBytes = 640;
inline constexpr size_t kNameBytes = 300;
inline constexpr uint8_t kRecordKind = 'w';
using Record = std::array<uint8_t, kRecordBytes>;

// The record for the file at path (its facts count only with status 0).
Record MakeRecord(const std::string& path, const WaveFacts& facts);

// The parts of a record, as the panel part reads them; false when the
// bytes are no such record.
struct RecordView {
    std::string name, path;
    int32_t file_length = 0, bits = 0, sample_rate = 0, channels = 0, frames = 0;
    float play_ms = 0.0f, loop_start = 0.0f, loop_end = 0.0f;
    int32_t status = kPending;
};
bool ReadRecord(const void* bytes, size_t size, RecordView& view);

// The status text shown on the panel.
const char* StatusText(int32_t status);

}  // namespace wave_info
