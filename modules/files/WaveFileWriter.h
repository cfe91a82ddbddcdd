#pragma once
// Writing WAV files: the canonical 44-byte header and the sample formats the
// recorders write (16-bit PCM and 32-bit IEEE float), within the 32-bit
// sizes the format has.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kWaveHeaderBytes = 44;
// The RIFF size (data + 36) must fit 32 bits.
inline constexpr uint64_t kMaxWaveDataBytes = 0xFFFFFFFFull - (kWaveHeaderBytes - 8);

struct WaveWriteFormat {
    int channels = 1;  // 1 or 2
    uint32_t rate = 44100;
    bool is_float = false;  // 32-bit float, else 16-bit PCM
    int Bits() const noexcept { return is_float ? 32 : 16; }
    int FrameBytes() const noexcept { return channels * Bits() / 8; }
    // The most whole frames the format's 32-bit sizes can describe.
    uint64_t MaxFrames() const noexcept { return kMaxWaveDataBytes / static_cast<uint64_t>(FrameBytes()); }
};

std::array<uint8_t, kWaveHeaderBytes> MakeWaveHeader(const WaveWriteFormat& format, uint64_t data_bytes);

// A signal value (1.0 = 10 V) as a 16-bit sample: limited to ±0.999 of full
// scale, times 32768, to the nearest integer; not a number gives 0.
int16_t ToPcm16(float x) noexcept;
