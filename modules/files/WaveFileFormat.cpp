/*
 * Turns a WAV file into a checked WaveFormat and then into interleaved floats. ReadWaveFormat
 * walks the RIFF chunks, refuses what Convert has no case for, and fills in the frame size, data
 * position and frame count that ReadWaveFrames relies on. ReadWaveFrames seeks anew on each call,
 * so calls may jump about in the file, and hands raw bytes to Convert piece by piece. Exceptions
 * from reading end in a status or a short count, not in the caller.
 */
#include "modules/files/WaveFileFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/mfc/CFile.h"
#include "platform/riff/CRiffFile.h"

namespace {

// Enough to reach the bit depth, the last field read: 2 bytes at offset 14.
constexpr size_t kFormatBytes = 16;
// "smpl": the loop count at byte 28, the first loop's start at 44 and its
// end at 48.
constexpr size_t kLoopCountAt = 28;
constexpr size_t kFirstLoopStartAt = 44;
constexpr size_t kFirstLoopEndAt = 48;
// The loop end at 48 and its 4 bytes: a shorter chunk can't be asked for its first loop.
constexpr size_t kFirstLoopBytes = 52;
constexpr size_t kReadChunkFrames = 4096;

// Little-endian, as RIFF stores numbers. No bounds check: callers test the chunk's size first.
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // The high half is made unsigned before the shift, so that a set top bit can't overflow an
    // int. Bytes 44 AC 00 00 (hex) give 0xAC44, or 44100.
    return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

// Float samples beyond this (10 kV; full scale is 1) are damage, not
// sound: they are held at it, so that no sum of them can overflow.
constexpr float kFloatSampleLimit = 1000.0f;

float Finite(float x)
{
    // Infinities become 0 like NaN; they are not held at the limit.
    return std::isfinite(x) ? std::clamp(x, -kFloatSampleLimit, kFloatSampleLimit) : 0.0f;
}

void Convert(const uint8_t* in, size_t samples, WaveEncoding encoding, float* out)
{
    switch (encoding) {
    case WaveEncoding::PCM8:
        for (size_t i = 0; i < samples; ++i) out[i] = (static_cast<float>(in[i]) - 128.0f) / 256.0f;
        break;
    case WaveEncoding::PCM16:
        // The two bytes join as an int from 0 to 65535, and the cast to int16_t brings back the
        // sign: FF FF is 65535, then -1, then -1/32768.
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<int16_t>(in[2 * i] | in[2 * i + 1] << 8)) / 32768.0f;
        break;
    case WaveEncoding::FLOAT32:
        for (size_t i = 0; i < samples; ++i) {
            float f;
            // memcpy, because the sample bytes are not a float object and need not be aligned for
            // one.
            std::memcpy(&f, in + 4 * i, 4);
            out[i] = Finite(f);
        }
        break;
    case WaveEncoding::FLOAT64:
        for (size_t i = 0; i < samples; ++i) {
            double d;
            std::memcpy(&d, in + 8 * i, 8);
            // Clamped while still a double, since converting a value beyond float's range is
            // undefined. 1e300 becomes 1e6 here, and Finite then holds it at 1000.
            out[i] = std::isfinite(d) ? Finite(static_cast<float>(std::clamp(d, -1e6, 1e6))) : 0.0f;
        }
        break;
    }
}

}  // namespace

const char16_t* WaveStatusMessage(WaveStatus status)
{
    switch (status) {
    case WaveStatus::OK:
        return u"";
    case WaveStatus::CANNOT_OPEN:
        return u"Can't open the file. Check: filename is correct, check it's a WAVE file";
    case WaveStatus::NOT_WAVE:
        return u"This is not a valid WAVE file format";
    case WaveStatus::DAMAGED:
        return u"This WAVE file is damaged: its chunks run past the end of the file";
    case WaveStatus::NO_CHANNELS:
        return u"This WAVE file is damaged: it has no channels or no sample rate";
    case WaveStatus::MULTICHANNEL:
        return u"Multichannel WAVE file format is not supported";
    case WaveStatus::PCM_BITS:
        return u"This WAVE file format is not supported.  Convert it to 16 bit uncompressed mono or stereo.";
    case WaveStatus::OTHER_FORMAT:
        return u"This WAVE file format is not supported.  Convert it to PCM or Float.";
    }
    // Reached only by a value that is none of the enumerators.
    return u"";
}

WaveStatus ReadWaveFormat(CFile& file, WaveFormat& out)
{
    // Clears what an earlier file left. Frames and frame_bytes are set only after the last
    // refusal, so ReadWaveFrames gives 0 frames for a refused format.
    out = WaveFormat{};
    try {
        CRiffFile riff;
        uint32_t form = 0;
        if (riff.OpenFromCFile(file, form) != 0)
            return riff.GetProblem() == CRiffFile::Problem::READ_FAILED ? WaveStatus::DAMAGED : WaveStatus::NOT_WAVE;
        if (form != RiffCode("WAVE")) return WaveStatus::NOT_WAVE;
        std::vector<uint8_t> fmt, smpl;
        // -1 marks a chunk that was not found, which differs from one found with 0 bytes.
        int64_t fmt_bytes = -1, data_bytes = -1, data_offset = -1, smpl_bytes = -1;
        riff.AddChunk({CString(u"Format"), "WAVE", "fmt ", &fmt, &fmt_bytes, 1, nullptr});
        // No vector is given for the samples: only their size and position are wanted here, and
        // ReadWaveFrames fetches them later.
        riff.AddChunk({CString(u"Data"), "WAVE", "data", nullptr, &data_bytes, 1, &data_offset});
        riff.AddChunk({CString(u"LoopInfo"), "WAVE", "smpl", &smpl, &smpl_bytes, 1, nullptr});
        riff.ReadChunks();
        if (riff.IsDamaged()) return WaveStatus::DAMAGED;
        // This has to come before the U16 and U32 calls below, which index the bytes unchecked.
        if (fmt.size() < kFormatBytes || data_offset < 0) return WaveStatus::NOT_WAVE;

        out.tag = U16(fmt, 0);
        out.channels = U16(fmt, 2);
        out.rate = U32(fmt, 4);
        out.bits = U16(fmt, 14);
        if (out.channels == 0 || out.rate == 0) return WaveStatus::NO_CHANNELS;
        if (out.channels > 2) return WaveStatus::MULTICHANNEL;
        if (out.tag == kWaveFormatPcm) {
            if (out.bits == 8)
                out.encoding = WaveEncoding::PCM8;
            else if (out.bits == 16)
                out.encoding = WaveEncoding::PCM16;
            else
                return WaveStatus::PCM_BITS;
        } else if (out.tag == kWaveFormatFloat) {
            if (out.bits == 32)
                out.encoding = WaveEncoding::FLOAT32;
            else if (out.bits == 64)
                out.encoding = WaveEncoding::FLOAT64;
            else
                return WaveStatus::OTHER_FORMAT;
        } else {
            return WaveStatus::OTHER_FORMAT;
        }
        // Derived from channels and bits, not read from the chunk's own field: 16-bit stereo gives
        // 2 x 2 = 4. The depths accepted above are whole bytes, so the division is exact.
        out.frame_bytes = out.channels * (out.bits / 8);
        out.data_offset = data_offset;
        // A cut-off last frame is left out: 1003 bytes of 4-byte frames make 250 frames.
        out.frames = static_cast<uint64_t>(data_bytes) / static_cast<uint64_t>(out.frame_bytes);

        if (smpl_bytes >= 0) {
            // The size test stands first so that the loop count is read only from a chunk long
            // enough to hold it.
            if (smpl.size() < kFirstLoopBytes || U32(smpl, kLoopCountAt) == 0) {
                out.loop_refused =
                    smpl.size() < kFirstLoopBytes && smpl.size() > kLoopCountAt + 4 && U32(smpl, kLoopCountAt) > 0;
            } else {
                const uint64_t start = U32(smpl, kFirstLoopStartAt), end = U32(smpl, kFirstLoopEndAt);
                // A loop reaching the end of the data or beyond it is no loop.
                if (start < out.frames && end < out.frames) {
                    if (start < end) {
                        out.has_loop = true;
                        out.loop_start = start;
                        out.loop_end = end;
                    } else {
                        out.loop_refused = true;
                    }
                }
            }
        }
        return WaveStatus::OK;
    } catch (const std::exception&) {
        return WaveStatus::DAMAGED;
    }
}

size_t ReadWaveFrames(CFile& file, const WaveFormat& format, uint64_t first, size_t count, float* out)
{
    // Also keeps the subtraction below from wrapping, and the division by per_frame from being by
    // 0.
    if (first >= format.frames || format.frame_bytes <= 0) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, format.frames - first));
    const size_t per_frame = static_cast<size_t>(format.frame_bytes);
    const size_t samples_per_frame = format.channels;
    // 16 bytes is the widest frame, two channels of 64-bit floats. Narrower frames fit more to a
    // read: 65536 bytes hold 32768 frames of 16-bit mono.
    uint8_t bytes[kReadChunkFrames * 16];
    size_t done = 0;
    try {
        file.Seek(format.data_offset + static_cast<int64_t>(first * per_frame), CFile::begin);
        while (done < count) {
            const size_t n = std::min(count - done, sizeof bytes / per_frame);
            const unsigned got = file.Read(bytes, static_cast<unsigned>(n * per_frame));
            const size_t frames = got / per_frame;
            Convert(bytes, frames * samples_per_frame, format.encoding, out + done * samples_per_frame);
            done += frames;
            // A short read means the file has no more to give; bytes of an incomplete frame were
            // not converted.
            if (frames < n) break;
        }
    } catch (const std::exception&) {}
    // After an exception this still counts the frames converted before it.
    return done;
}
