/*
 * Converts between a WAV file and interleaved float samples held in memory. The writer builds the
 * whole image in a byte vector, least significant byte first, and stores it in one go. The reader
 * loads the whole file, walks its chunks and stops at the first data chunk, so the format chunk
 * has to come before it.
 */
#pragma once
// Test helpers: a minimal WAV writer (32-bit float) and reader (16-bit
// PCM and 32-bit float) for the files the tests make and vnhost writes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/ToolProcess.h"

namespace tooltest {

struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    // Counts whole frames only: 7 samples in 2 channels give 3. Zero channels give 0 instead of a
    // division by zero.
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Does no range check. In stereo, frame 2 of channel 1 is sample 2 * 2 + 1 = 5.
    float At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + channel]; }
};

inline void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void WriteFloatWav(const std::string& path, const Wav& w)
{
    std::vector<uint8_t> b;
    const uint32_t dataBytes = static_cast<uint32_t>(w.samples.size() * 4);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36.
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 3);  // IEEE float
    Put16(b, static_cast<uint32_t>(w.channels));
    Put32(b, static_cast<uint32_t>(w.rate));
    Put32(b, static_cast<uint32_t>(w.rate * w.channels * 4));
    Put16(b, static_cast<uint32_t>(w.channels * 4));
    Put16(b, 32);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataBytes);
    for (float f : w.samples) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Put32(b, v);
    }
    WriteBytes(path, b);
}

// Answers false for a file this reader does not take.
inline bool ReadWav(const std::string& path, Wav& w)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    // Neither reader checks bounds, so each use must first know that its bytes exist.
    auto u16 = [&](size_t p) { return static_cast<uint32_t>(b[p] | (b[p + 1] << 8)); };
    auto u32 = [&](size_t p) { return u16(p) | (u16(p + 2) << 16); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    uint32_t format = 0, bits = 0;
    w = Wav{};
    for (size_t p = 12; p + 8 <= b.size();) {
        const uint32_t len = u32(p + 4);
        const size_t body = p + 8;
        // Subtracting from the file size, instead of adding len to body, cannot wrap around.
        if (len > b.size() - body) return false;
        if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && len >= 16) {
            format = u16(body);
            w.channels = static_cast<int>(u16(body + 2));
            w.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && len >= 40) format = u16(body + 24);  // extensible: sub-format
        } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
            if (format == 3 && bits == 32) {
                for (size_t i = 0; i + 4 <= len; i += 4) {
                    const uint32_t v = u32(body + i);
                    float f;
                    std::memcpy(&f, &v, 4);
                    w.samples.push_back(f);
                }
            } else if (format == 1 && bits == 16) {
                for (size_t i = 0; i + 2 <= len; i += 2)
                    w.samples.push_back(static_cast<int16_t>(u16(body + i)) / 32768.0f);
            } else {
                return false;
            }
            return w.channels > 0;
        }
        // Chunks start on even offsets: a body of 5 bytes is followed by one pad byte.
        p = body + len + (len & 1);
    }
    return false;
}

}  // namespace tooltest
