/*
 * Streams interleaved float samples into a WAV file whose length is not known until the end. Open
 * writes a complete header with the sizes of an empty file, Write appends samples and counts
 * frames, and Close seeks back to patch the three size fields. The calls must come in that order,
 * since Write and Close use the handle and channel count that Open stored. Without Close the
 * header would still describe a file with no samples.
 */
#include "WavWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint16_t kBitsPerSample = 32;
constexpr uint32_t kFormatChunkSize = 18;
constexpr uint32_t kFactChunkSize = 4;
// RIFF header, format chunk, fact chunk, data chunk header.
constexpr uint32_t kHeaderSize = 12 + 8 + kFormatChunkSize + 8 + kFactChunkSize + 8;
constexpr long kRiffSizeOffset = 4;
// With the chunk sizes above, the header takes 58 bytes, the frame count sits at offset 46 and the
// data size at 54. These offsets must follow the order in which Open appends the fields.
constexpr long kFactFramesOffset = 12 + 8 + kFormatChunkSize + 8;
constexpr long kDataSizeOffset = kHeaderSize - 4;
// The RIFF and data sizes are 32-bit fields, so the header and the samples together must stay
// within that range.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderSize;

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

// The samples as little-endian words: straight from the caller's buffer on
// a little-endian machine, else through a small buffer on the stack, so
// that a block costs no allocation.
bool WriteLittleEndian(std::span<const float> samples, std::FILE* file)
{
    if constexpr (std::endian::native == std::endian::little) {
        return std::fwrite(samples.data(), sizeof(float), samples.size(), file) == samples.size();
    } else {
        constexpr size_t kChunk = 1024;
        std::array<uint8_t, kChunk * sizeof(float)> bytes;
        for (size_t done = 0; done < samples.size(); done += kChunk) {
            const size_t n = std::min(kChunk, samples.size() - done);
            for (size_t i = 0; i < n; ++i) {
                const auto word = std::bit_cast<uint32_t>(samples[done + i]);
                // Lowest byte first: 1.0f is the word 0x3F800000 and is stored as 00 00 80 3F.
                for (size_t b = 0; b < sizeof word; ++b) bytes[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
            }
            if (std::fwrite(bytes.data(), 1, 4 * n, file) != 4 * n) return false;
        }
        return true;
    }
}

// Call it right after the failing call, because a later library call may change errno.
std::string Reason()
{
    return std::strerror(errno);
}

}  // namespace

bool WavWriter::Open(const std::string& path, int32_t channels, int32_t rate, std::string& error)
{
    file_.reset(std::fopen(path.c_str(), "wb"));
    if (!file_) {
        error = Reason();
        return false;
    }
    channels_ = channels;
    frames_ = 0;
    // Bytes in one frame: 2 channels give 8, and at 44100 Hz a byte rate of 352800.
    const auto blockAlign = static_cast<uint16_t>(channels * (kBitsPerSample / 8));
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    Put32(header, kHeaderSize - 8);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    Put32(header, kFormatChunkSize);
    Put16(header, kFormatIeeeFloat);
    Put16(header, static_cast<uint16_t>(channels));
    Put32(header, static_cast<uint32_t>(rate));
    Put32(header, static_cast<uint32_t>(rate) * blockAlign);
    Put16(header, blockAlign);
    Put16(header, kBitsPerSample);
    Put16(header, 0);  // no extension bytes
    PutTag(header, "fact");
    Put32(header, kFactChunkSize);
    Put32(header, 0);
    PutTag(header, "data");
    Put32(header, 0);
    if (std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size()) {
        error = Reason();
        return false;
    }
    return true;
}

bool WavWriter::Write(std::span<const float> samples, std::string& error)
{
    // The total is tested in 64 bits before anything is written, so a refused block leaves the
    // file and the frame count as they were.
    const uint64_t bytes = (frames_ * static_cast<uint64_t>(channels_) + samples.size()) * sizeof(float);
    if (bytes > kMaxDataBytes) {
        error = "the file would pass the 4 GB limit of the WAV format";
        return false;
    }
    if (!WriteLittleEndian(samples, file_.get())) {
        error = Reason();
        return false;
    }
    frames_ += samples.size() / static_cast<size_t>(channels_);
    return true;
}

bool WavWriter::Close(std::string& error)
{
    // The product fits in 32 bits because Write refuses a block that would pass kMaxDataBytes.
    const auto dataBytes = static_cast<uint32_t>(frames_ * static_cast<uint64_t>(channels_) * sizeof(float));
    const std::array<std::pair<long, uint32_t>, 3> sizes{{{kRiffSizeOffset, kHeaderSize - 8 + dataBytes},
                                                          {kFactFramesOffset, static_cast<uint32_t>(frames_)},
                                                          {kDataSizeOffset, dataBytes}}};
    for (const auto& [offset, value] : sizes) {
        std::vector<uint8_t> word;
        Put32(word, value);
        if (std::fseek(file_.get(), offset, SEEK_SET) != 0 || std::fwrite(word.data(), 1, 4, file_.get()) != 4) {
            error = Reason();
            return false;
        }
    }
    // Buffered data may reach the disk only here, so the result counts. release() gives up
    // ownership first, which keeps Closer from closing the file a second time.
    if (std::fclose(file_.release()) != 0) {
        error = Reason();
        return false;
    }
    return true;
}
