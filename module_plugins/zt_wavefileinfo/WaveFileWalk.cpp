/*
 * Walks the chunks of a RIFF/WAVE stream and carries the findings in a fixed-size byte record.
 * ExamineWave collects format, data position and loop points into WaveFacts, MakeRecord packs them
 * with the file's path, and ReadRecord unpacks such a record into a RecordView. Numbers are stored
 * low byte first through the Put and Word helpers, so the layout does not depend on the host. The
 * offsets in MakeRecord and ReadRecord must change together.
 */
#include "module_plugins/zt_wavefileinfo/WaveFileWalk.h"

#include <algorithm>
#include <cstring>

namespace wave_info {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The PCM sub-format 00000001-0000-0010-8000-00AA00389B71 as stored.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Reaches just to the end of the extensible format's sub-format: 16 bytes starting at offset 24.
constexpr size_t kFormatBytes = 40;
constexpr size_t kSamplerBytes = 64;
constexpr size_t kSamplerHeaderBytes = 36;
constexpr size_t kLoopCountAt = 28;
constexpr size_t kLoopStartAt = kSamplerHeaderBytes + 8;
constexpr size_t kLoopEndAt = kSamplerHeaderBytes + 12;

uint32_t Word32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Word16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutFloat(uint8_t* p, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(p, bits);
}
float GetFloat(const uint8_t* p)
{
    const uint32_t bits = Word32(p);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Up to n bytes; the count read.
size_t ReadSome(std::istream& file, uint8_t* into, size_t n)
{
    file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n));
    const auto got = static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0));
    // A short read sets the fail bit, and tellg would then report -1. Callers judge by the count
    // instead.
    file.clear();
    return got;
}

void SeekTo(std::istream& file, int64_t position)
{
    file.clear();
    file.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    file.clear();
}

int64_t Position(std::istream& file)
{
    const auto p = static_cast<int64_t>(file.tellg());
    return p < 0 ? 0 : p;
}

// The chunk's end, with the pad byte of an odd size.
int64_t ChunkEnd(int64_t body, int32_t size)
{
    // A body at 44 with size 5 ends at 50. The sum is 64-bit, so a large size cannot overflow it.
    return body + size + (size & 1);
}

bool FormatSupported(const uint8_t* f)
{
    const uint16_t tag = Word16(f);
    const uint16_t channels = Word16(f + 2);
    const uint32_t rate = Word32(f + 4);
    const uint16_t bits = Word16(f + 14);
    if (tag == kFormatExtensible) {
        // The caller zero-fills the buffer, so an extensible chunk too short to hold the
        // sub-format fails the comparison. Containers with unused bits, such as 20 valid bits in
        // 24, are refused as well.
        const uint16_t valid_bits = Word16(f + 18);
        if (std::memcmp(f + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0 || valid_bits != bits) return false;
    } else if (tag != kFormatPcm) {
        return false;
    }
    // A rate of 0 would make the play length a division by 0.
    return (channels == 1 || channels == 2) && (bits == 16 || bits == 24) && rate > 0 && rate <= INT32_MAX;
}

}  // namespace

WaveFacts ExamineWave(std::istream& file)
{
    WaveFacts facts;
    uint8_t riff[12] = {};
    if (ReadSome(file, riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        facts.status = kNotWave;
        return facts;
    }
    facts.riff_size = static_cast<int32_t>(Word32(riff + 4));
    bool have_format = false, have_data = false, have_sampler = false;
    while (facts.status == kPending) {
        // Reached when the sampler chunk came before the format or data; nothing later in the file
        // is needed then.
        if (have_format && have_data && have_sampler) {
            facts.status = kOk;
            break;
        }
        uint8_t header[8] = {};
        const size_t got = ReadSome(file, header, sizeof header);
        // One to seven bytes are a torn header, unlike a clean end of file, which reads none and
        // is handled below.
        if (got != 0 && got != sizeof header) {
            facts.status = kReadFailed;
            break;
        }
        const uint32_t id = Word32(header);
        // A size of 2 GiB or more turns negative here and ends the walk at the next test.
        const auto size = static_cast<int32_t>(Word32(header + 4));
        if (got == 0 || id == 0 || size <= 0) {
            // The sampler chunk is optional, so running out of chunks is a success once format and
            // data were found.
            facts.status = have_format && have_data ? kOk : kInvalid;
            break;
        }
        const int64_t body = Position(file);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            uint8_t format[kFormatBytes] = {};
            ReadSome(file, format, std::min<size_t>(kFormatBytes, static_cast<size_t>(size)));
            // Seeks from the body's start rather than from where the read stopped, since the chunk
            // may be longer than the buffer.
            SeekTo(file, ChunkEnd(body, size));
            if (!FormatSupported(format)) {
                facts.status = kUnsupported;
                break;
            }
            facts.channels = Word16(format + 2);
            facts.sample_rate = static_cast<int32_t>(Word32(format + 4));
            facts.block_align = Word16(format + 12);
            facts.bits = Word16(format + 14);
            have_format = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!have_format) {
                facts.status = kInvalid;
                break;
            }
            facts.data_size = size;
            facts.data_start = body;
            have_data = true;
            SeekTo(file, ChunkEnd(body, size));
        } else if (std::memcmp(header, "smpl", 4) == 0) {
            uint8_t sampler[kSamplerBytes] = {};
            const size_t read = ReadSome(file, sampler, std::min<size_t>(kSamplerBytes, static_cast<size_t>(size)));
            // Loop points only from a whole first loop record.
            if (Word32(sampler + kLoopCountAt) > 0 && read >= kLoopEndAt + 4) {
                // A float holds whole numbers exactly only up to 16777216; later loop points are
                // rounded.
                facts.loop_start = static_cast<float>(Word32(sampler + kLoopStartAt));
                facts.loop_end = static_cast<float>(Word32(sampler + kLoopEndAt));
            }
            have_sampler = true;
            if (have_format && have_data) {
                facts.status = kOk;
                break;
            }
            SeekTo(file, ChunkEnd(body, size));
        } else {
            SeekTo(file, ChunkEnd(body, size));
        }
    }
    // Leaves the stream on the first sample byte, even when a later chunk ended the walk with an
    // error.
    if (have_data) SeekTo(file, facts.data_start);
    return facts;
}

Record MakeRecord(const std::string& path, const WaveFacts& facts)
{
    Record r{};
    r[0] = kRecordKind;
    const size_t cut = path.find_last_of("\\/");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // The record starts zeroed and at most kNameBytes - 1 bytes are copied, so a terminating zero
    // remains; longer text is cut.
    std::memcpy(&r[1], name.data(), std::min(name.size(), kNameBytes - 1));
    std::memcpy(&r[1 + kNameBytes], path.data(), std::min(path.size(), kNameBytes - 1));
    if (facts.status == kOk) {
        // With 176400 data bytes and a block of 4 this gives 44100 frames, which at 44100 Hz makes
        // a play length of 1000 ms below.
        const int32_t frames = facts.block_align > 0 ? facts.data_size / facts.block_align : 0;
        // The RIFF size leaves out its own 8 bytes of id and size. Adding them unsigned avoids
        // signed overflow.
        Put32(&r[604], static_cast<uint32_t>(facts.riff_size) + 8u);
        Put32(&r[608], static_cast<uint32_t>(facts.bits));
        Put32(&r[612], static_cast<uint32_t>(facts.sample_rate));
        Put32(&r[616], static_cast<uint32_t>(facts.channels));
        Put32(&r[620], static_cast<uint32_t>(frames));
        PutFloat(&r[624], static_cast<float>(static_cast<double>(frames) * 1000.0 / facts.sample_rate));
        PutFloat(&r[628], facts.loop_start);
        PutFloat(&r[632], facts.loop_end);
    }
    // Written for failures too, where the numeric fields above stay zero.
    Put32(&r[636], static_cast<uint32_t>(facts.status));
    return r;
}

bool ReadRecord(const void* bytes, size_t size, RecordView& view)
{
    // A longer buffer is accepted. On failure the view is left untouched.
    if (!bytes || size < kRecordBytes) return false;
    const auto* r = static_cast<const uint8_t*>(bytes);
    if (r[0] != kRecordKind) return false;
    const auto text = [&](size_t at) {
        const auto* begin = reinterpret_cast<const char*>(r + at);
        // Bounded by the field, so a name without a zero byte does not run into the next field.
        return std::string(begin, strnlen(begin, kNameBytes));
    };
    view.name = text(1);
    view.path = text(1 + kNameBytes);
    view.file_length = static_cast<int32_t>(Word32(r + 604));
    view.bits = static_cast<int32_t>(Word32(r + 608));
    view.sample_rate = static_cast<int32_t>(Word32(r + 612));
    view.channels = static_cast<int32_t>(Word32(r + 616));
    view.frames = static_cast<int32_t>(Word32(r + 620));
    view.play_ms = GetFloat(r + 624);
    view.loop_start = GetFloat(r + 628);
    view.loop_end = GetFloat(r + 632);
    view.status = static_cast<int32_t>(Word32(r + 636));
    return true;
}

const char* StatusText(int32_t status)
{
    switch (status) {
    case kOk:
        return "OK";
    case kOpenError:
        return "File open error";
    case kNotWave:
        return "Not a WAVE file";
    case kUnsupported:
        return "Unsupported WAVE file format";
    case kInvalid:
        return "Invalid WAVE file format";
    // Also covers kPending, kReadFailed and any value a record may carry.
    default:
        return "Unknown error opening file";
    }
}

}  // namespace wave_info
