/*
 * Builds the header bytes and converts samples for the recorders; it touches no file. The header
 * depends on the data size, so its final form can be made only when that size is known.
 */
#include "modules/files/WaveFileWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPcmLimit = 0.999f;
constexpr float kPcmScale = 32768.0f;

// Writes the low `bytes` bytes of v, lowest first.
void Put(std::array<uint8_t, kWaveHeaderBytes>& h, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) h[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void PutCode(std::array<uint8_t, kWaveHeaderBytes>& h, size_t at, const char* code)
{
    for (size_t i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(code[i]);
}

}  // namespace

std::array<uint8_t, kWaveHeaderBytes> MakeWaveHeader(const WaveWriteFormat& f, uint64_t data_bytes)
{
    const auto data = static_cast<uint32_t>(std::min(data_bytes, kMaxWaveDataBytes));
    std::array<uint8_t, kWaveHeaderBytes> h{};
    PutCode(h, 0, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36 on top of the data.
    Put(h, 4, data + 36, 4);
    PutCode(h, 8, "WAVE");
    PutCode(h, 12, "fmt ");
    Put(h, 16, 16, 4);
    Put(h, 20, f.is_float ? 3 : 1, 2);
    Put(h, 22, static_cast<uint32_t>(f.channels), 2);
    Put(h, 24, f.rate, 4);
    // Bytes per second: 16-bit stereo at 44100 gives 16 x 2 x 44100 / 8 = 176400.
    Put(h, 28, static_cast<uint32_t>(f.Bits()) * static_cast<uint32_t>(f.channels) * f.rate / 8, 4);
    Put(h, 32, static_cast<uint32_t>(f.FrameBytes()), 2);
    Put(h, 34, static_cast<uint32_t>(f.Bits()), 2);
    PutCode(h, 36, "data");
    Put(h, 40, data, 4);
    return h;
}

int16_t ToPcm16(float x) noexcept
{
    // clamp lets NaN through, and converting it to an integer would be undefined.
    if (std::isnan(x)) return 0;
    // Full level gives 0.999 x 32768 = 32735.2, so 32735, well inside int16_t.
    return static_cast<int16_t>(std::nearbyint(std::clamp(x, -kPcmLimit, kPcmLimit) * kPcmScale));
}
